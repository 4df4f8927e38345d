'use strict';

// Property test of the package surface: both matrix functions, the beam
// search, align and errorRates called with hostile values drawn from a seed
// (proxies, getters that mutate the array or call the module again,
// accessors on Array.prototype, sparse and growing arrays, odd numbers, lone
// surrogates, noncharacters, control characters). Every call must return a
// well-formed result equal to a plain reference or throw an Error. Each
// surface runs in its own child process (fixtures/property-child.js), so an
// abort or a crash fails the test instead of ending the runner.
//
// SORVIK_PROPERTY_SECONDS (default 3) bounds each surface's run and
// SORVIK_PROPERTY_SEED (default 1) picks the cases; a failure prints the
// case's seed and how to replay it alone.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawn } = require('node:child_process');

const child = path.join(__dirname, 'fixtures', 'property-child.js');
const seconds = Number(process.env.SORVIK_PROPERTY_SECONDS || 3);
const seed = Number(process.env.SORVIK_PROPERTY_SEED || 1);

function run(surface) {
  return new Promise((resolve) => {
    const proc = spawn(process.execPath, [child, surface, String(seed), String(seconds)], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    proc.stdout.on('data', (chunk) => (stdout += chunk));
    proc.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => proc.kill('SIGKILL'), (seconds + 120) * 1000);
    proc.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({ status, signal, stdout, stderr });
    });
  });
}

// The four children run side by side.
const SURFACES = ['matrix', 'beam', 'align', 'errorRates'];
const runs = new Map(SURFACES.map((surface) => [surface, run(surface)]));

for (const surface of SURFACES) {
  test(`${surface}: hostile calls return the reference's answer or throw an Error`, async () => {
    const result = await runs.get(surface);
    const lines = result.stdout.trim().split('\n');
    let report;
    try {
      report = JSON.parse(lines[lines.length - 1]);
    } catch {
      report = undefined;
    }
    const account = `status ${result.status}, signal ${result.signal}\nstdout:\n${result.stdout.slice(-4000)}\nstderr:\n${result.stderr.slice(-4000)}`;
    if (report && report.failure) {
      const { k, description, problem } = report.failure;
      assert.fail(
        `${description}: ${problem}\nreplay: node test/js/fixtures/property-child.js ${surface} ${seed} 0 ${k}`,
      );
    }
    assert.equal(result.signal, null, account);
    assert.equal(result.status, 0, account);
    assert.ok(report && report.cases > 0, account);
    // The draws reach both outcomes.
    assert.ok(report.returned > 0 && report.threw > 0, JSON.stringify(report));
  });
}

// Found by the matrix surface with a setter beside the getter on
// Array.prototype: the conversion of the result once stored its cells and
// rows by assignment, which ran the index setter of Array.prototype instead
// of defining the element, so the result came back with holes (read through
// the getter) and no error.
test('a matrix result is whole with an index setter on Array.prototype', () => {
  const sorvik = require('../..');
  Object.defineProperty(Array.prototype, '1', { configurable: true, get: () => 'p', set() {} });
  let result;
  try {
    result = sorvik.computeLevenshteinDistanceMatrix('ab', 'a');
  } finally {
    delete Array.prototype[1];
  }
  assert.deepEqual(result, [[0, 1, 2], [1, 0, 1]]);
  assert.deepEqual(Object.keys(result), ['0', '1']);
});
