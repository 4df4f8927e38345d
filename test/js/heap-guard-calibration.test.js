'use strict';

// The heap guard's calibration, checked where it is cheap: in child
// processes with heaps of 128 and 256 MB, for square matrices, a few very
// wide rows, a column of tiny rows and rows that fill a heap page each,
// with and without backtrace, the largest call the guard accepts completes
// and twice its size is refused. A call that dies of heap exhaustion shows
// as the child's abort. (bench/heap-guard-calibration.js measures the same
// up to the default heap, and how far below dying the guard refuses.)

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawn } = require('node:child_process');

const child = path.join(__dirname, 'fixtures', 'guard-child.js');
const HEAPS = [128, 256];
const SHAPES = ['square', 'wide', 'column', 'page rows'];
const PARALLEL = 4;

function run(args) {
  return new Promise((resolve) => {
    const proc = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    proc.stdout.on('data', (chunk) => (stdout += chunk));
    proc.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => proc.kill('SIGKILL'), 120000);
    proc.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({ status, signal, stdout, stderr });
    });
  });
}

async function runAll(jobs) {
  const results = new Array(jobs.length);
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const index = next++;
      results[index] = await run(jobs[index]);
    }
  };
  await Promise.all(Array.from({ length: PARALLEL }, worker));
  return results;
}

test('at 128 and 256 MB the largest call the guard accepts completes, for every shape, with and without backtrace', async () => {
  const cases = [];
  for (const heap of HEAPS) {
    for (const shape of SHAPES) {
      for (const backtrace of ['false', 'true']) cases.push({ heap, shape, backtrace });
    }
  }
  const results = await runAll(
    cases.map(({ heap, shape, backtrace }) => [`--max-old-space-size=${heap}`, child, 'largest', shape, backtrace]),
  );
  for (const [index, { heap, shape, backtrace }] of cases.entries()) {
    const result = results[index];
    const label = `${heap} MB, ${shape}, backtrace ${backtrace}`;
    const account = `${label}: status ${result.status}, signal ${result.signal}\n${result.stdout}\n${result.stderr.slice(-2000)}`;
    assert.equal(result.signal, null, account);
    assert.equal(result.status, 0, account);
    const report = JSON.parse(result.stdout.trim().split('\n').pop());
    assert.deepEqual(report.result, { rows: report.rows, cols: report.cols }, account);
    // The accepted size is the guard's own largest, less what the texts
    // made for the calls hold and what the heap's figures moved meanwhile.
    assert.ok(report.n >= 0.9 * report.rough, account);
    assert.equal(report.doubled, 'RangeError', account);
  }
});
