'use strict';

// The module in several threads at once: workers and the main thread calling
// all three functions, and workers terminated in the middle of calls.

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { Worker } = require('node:worker_threads');

const { outcomes, runMix } = require('./fixtures/mix-runner');
const { runNode, describe, lastJsonLine } = require('./fixtures/run-child');

const WORKERS = 4;
const ROUNDS = 40;

function runWorker(expected) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(path.join(__dirname, 'fixtures', 'call-worker.js'), {
      workerData: { rounds: ROUNDS, expected },
    });
    worker.once('message', resolve);
    worker.once('error', reject);
    worker.once('exit', (code) => {
      if (code !== 0) reject(new Error(`worker exited with ${code}`));
    });
  });
}

test('workers and the main thread calling at once get the single-threaded results', async () => {
  // Outcomes of one single-threaded pass, before any worker exists.
  const expected = outcomes();
  assert.ok(expected.some((o) => o.error) && expected.some((o) => o.value));
  const workers = Array.from({ length: WORKERS }, () => runWorker(expected));
  // The main thread works while the workers do.
  const main = runMix(ROUNDS, expected);
  const results = await Promise.all(workers);
  for (const result of [main, ...results]) {
    assert.strictEqual(result.mismatches, 0);
    assert.strictEqual(result.calls, ROUNDS * expected.length);
  }
});

test('workers terminated inside calls or while loading leave the process healthy', () => {
  const script = path.join(__dirname, 'fixtures', 'terminate-workers.js');
  for (let run = 0; run < 2; run++) {
    const result = runNode([script, '6'], { timeout: 120000 });
    assert.strictEqual(result.status, 0, describe(result));
    assert.doesNotMatch(result.stderr, /FATAL|Assertion|Aborted/, describe(result));
    assert.deepStrictEqual(lastJsonLine(result), { terminated: 48, healthy: true });
  }
});

// Workers terminated inside the module's registration once aborted the
// whole process ("terminate called after throwing"), seldom enough that a
// handful of rounds missed it; a few hundred workers cut off while loading
// met it within a second.
test('workers terminated while loading the module, many times over, leave the process healthy', () => {
  const script = path.join(__dirname, 'fixtures', 'load-terminate.js');
  const result = runNode([script, '150', '15'], { timeout: 60000 });
  assert.strictEqual(result.status, 0, describe(result));
  assert.doesNotMatch(result.stderr, /FATAL|Assertion|Aborted|terminate called/, describe(result));
  const report = lastJsonLine(result);
  assert.ok(report.healthy);
  assert.ok(report.rounds >= 30, `only ${report.rounds} rounds ran`);
});
