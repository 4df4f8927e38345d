'use strict';

// The ceiling of a pool's speed-up on this machine: worker threads that hold
// a corpus already (sent once, at start) and score it with corpusErrorRates
// when told, answering with nothing but the times they started and ended
// (performance.timeOrigin + performance.now(), comparable across threads).
// What is left of the time is the work itself on that many threads, at the
// machine's load of the moment; no arguments or results cross. Two ways of
// sharing the work: each worker holds a fixed share (pair k to worker
// k mod threads), or every worker holds every pair and takes chunks of
// them from a shared counter until none is left, as the pool does.

const { Worker, isMainThread, parentPort, workerData } = require('node:worker_threads');
const { performance } = require('node:perf_hooks');

const now = () => performance.timeOrigin + performance.now();

if (!isMainThread && workerData && workerData.heldCorpus) {
  const { corpusErrorRates } = require('../..');
  const [refs, hyps] = workerData.heldCorpus;
  const { counter, chunkPairs } = workerData;
  const next = counter ? new Int32Array(counter) : null;
  parentPort.on('message', () => {
    const start = now();
    if (next === null) {
      corpusErrorRates(refs, hyps);
    } else {
      for (let c = Atomics.add(next, 0, 1); c * chunkPairs < refs.length; c = Atomics.add(next, 0, 1)) {
        corpusErrorRates(refs.slice(c * chunkPairs, (c + 1) * chunkPairs), hyps.slice(c * chunkPairs, (c + 1) * chunkPairs));
      }
    }
    parentPort.postMessage([start, now()]);
  });
  parentPort.postMessage('ready');
}

/**
 * `threads` workers sharing `refs` and `hyps`, each a fixed share, or, with
 * `chunkPairs`, all of them taking chunks of that many pairs; resolves to
 * { round(), close() } once all are started, round() to { ns, lateMs }:
 * the nanoseconds until every worker has done, and the milliseconds from
 * the call until the last worker started.
 */
function startHeldWorkers(threads, refs, hyps, chunkPairs = 0) {
  const counter = chunkPairs > 0 ? new SharedArrayBuffer(4) : null;
  const workers = [];
  for (let w = 0; w < threads; w++) {
    const share = counter ? [refs, hyps] : [refs.filter((_, k) => k % threads === w), hyps.filter((_, k) => k % threads === w)];
    workers.push(new Worker(__filename, { workerData: { heldCorpus: share, counter, chunkPairs } }));
  }
  const all = () => Promise.all(workers.map((worker) => new Promise((resolve) => worker.once('message', resolve))));
  return all().then(() => ({
    round() {
      if (counter) new Int32Array(counter)[0] = 0;
      const called = now();
      const start = process.hrtime.bigint();
      const done = all();
      for (const worker of workers) worker.postMessage('go');
      return done.then((times) => ({
        ns: Number(process.hrtime.bigint() - start),
        lateMs: Math.max(...times.map(([began]) => began - called)),
      }));
    },
    close: () => Promise.all(workers.map((worker) => worker.terminate())),
  }));
}

module.exports = { startHeldWorkers };
