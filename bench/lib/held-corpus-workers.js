'use strict';

// The ceiling of a pool's speed-up on this machine: worker threads that hold
// their share of a corpus already (sent once, at start) and score it with
// corpusErrorRates when told, answering with nothing but a word. What is
// left of the time is the work itself on that many threads, at the
// machine's load of the moment; no arguments or results cross.

const { Worker, isMainThread, parentPort, workerData } = require('node:worker_threads');

if (!isMainThread && workerData && workerData.heldCorpus) {
  const { corpusErrorRates } = require('../..');
  const [refs, hyps] = workerData.heldCorpus;
  parentPort.on('message', () => {
    corpusErrorRates(refs, hyps);
    parentPort.postMessage('done');
  });
  parentPort.postMessage('ready');
}

/**
 * `threads` workers sharing `refs` and `hyps` (pair k to worker k mod
 * threads); resolves to { round(), close() } once all are started, round()
 * to the nanoseconds until every worker has scored its share.
 */
function startHeldWorkers(threads, refs, hyps) {
  const workers = [];
  for (let w = 0; w < threads; w++) {
    const share = [refs.filter((_, k) => k % threads === w), hyps.filter((_, k) => k % threads === w)];
    workers.push(new Worker(__filename, { workerData: { heldCorpus: share } }));
  }
  const all = () => Promise.all(workers.map((worker) => new Promise((resolve) => worker.once('message', resolve))));
  return all().then(() => ({
    round() {
      const start = process.hrtime.bigint();
      const done = all();
      for (const worker of workers) worker.postMessage('go');
      return done.then(() => Number(process.hrtime.bigint() - start));
    },
    close: () => Promise.all(workers.map((worker) => worker.terminate())),
  }));
}

module.exports = { startHeldWorkers };
