'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Worker } = require('node:worker_threads');

const root = path.resolve(__dirname, '..', '..');
const native = require(root);

// Each worker loads the package on its own, waits for the go signal, then
// computes the same matrices many times while the main thread does too.
const WORKER_SOURCE = `
const { parentPort, workerData } = require('node:worker_threads');
const native = require(workerData.root);
const compute = () => workerData.cases.map(([ref, hyp]) => [
  native.computeLevenshteinDistanceMatrix(ref, hyp, true),
  native.computeSorvikDistanceMatrix(ref, hyp, true),
]);
parentPort.postMessage({ ready: Object.keys(native) });
parentPort.once('message', () => {
  let last;
  for (let round = 0; round < workerData.rounds; round++) last = compute();
  let failure;
  try { native.computeSorvikDistanceMatrix(null, 'a'); } catch (error) { failure = error instanceof Error && !(error instanceof TypeError); }
  parentPort.postMessage({ results: last, failure });
});
`;

function runWorker(workerData) {
  const worker = new Worker(WORKER_SOURCE, { eval: true, workerData });
  const ready = new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  const done = new Promise((resolve, reject) => {
    worker.on('message', (message) => message.results && resolve(message));
    worker.once('error', reject);
  });
  const exited = new Promise((resolve) => worker.once('exit', resolve));
  return { worker, ready, done, exited };
}

test('works in worker threads and on the main thread at the same time', async () => {
  const cases = [
    ['a<b', 'ab'],
    ['kitten<sitting>', 'sitting<kitten'],
    ['\u{1F600}e\u0301', 'e\u00e9'],
    ['x'.repeat(120), 'xy'.repeat(50)],
  ];
  const workerData = { root, cases, rounds: 40 };
  const workers = [runWorker(workerData), runWorker(workerData)];
  for (const { ready } of workers) {
    assert.deepEqual((await ready).ready, Object.keys(native));
  }
  for (const { worker } of workers) worker.postMessage('go');

  let mainResults;
  for (let round = 0; round < 40; round++) {
    mainResults = cases.map(([ref, hyp]) => [
      native.computeLevenshteinDistanceMatrix(ref, hyp, true),
      native.computeSorvikDistanceMatrix(ref, hyp, true),
    ]);
  }
  assert.deepEqual(mainResults[0][1].backtraceMatrix, [[0, 2, 2, 2], [1, 0, 2, 2], [1, 1, 7, 0]]);

  for (const { done, exited } of workers) {
    const { results, failure } = await done;
    assert.deepEqual(results, mainResults);
    assert.equal(failure, true);
    assert.equal(await exited, 0);
  }
  // The main thread's functions still work after the workers have gone.
  assert.deepEqual(native.computeSorvikDistanceMatrix('a', 'a'), [[0, 1], [1, 0]]);
});
