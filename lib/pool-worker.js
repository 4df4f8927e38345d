'use strict';

// The worker side of a pool: calls the export named by each request (of the
// package, or of the module the pool names) with the request's arguments and
// posts back the result or the error. A request is one call ({ id, name, args }) or a batch of calls ({ id, batch:
// [[name, args], ...] }) answered by one message of outcomes in order, which
// saves a message each way per call, or a corpus in shared memory ({ id,
// shared }: see pool-shared-corpus.js) whose chunks the worker takes until
// none is left, answered once. Cost: that of the calls plus one
// structured clone of the arguments and results each way, except for the
// results that pool-results.js packs into a transferred Float64Array.

const { parentPort, workerData } = require('node:worker_threads');
const { PACKED_RESULTS } = require('./pool-results');

const exported = require(workerData.modulePath);
const { scoreCorpus } = require('./error-rates');
const { scoreSharedChunks, reusable } = require('./pool-shared-corpus');
// Results of the package's own functions listed in pool-results.js travel
// as transferred numbers; another module's are cloned.
const packers = workerData.packResults ? PACKED_RESULTS : { __proto__: null };

// The shared memory of the last corpus sent through it, when small enough
// to keep (the pool sends a larger one with every call).
let sharedMemory = null;

function errorFields(error) {
  const isError = error instanceof Error;
  return {
    name: isError ? error.name : 'Error',
    message: isError ? error.message : String(error),
    code: isError && typeof error.code === 'string' ? error.code : undefined,
  };
}

// `first`: the call is a piece of a corpus whose first pair has that index
// in the whole (the package's corpusErrorRates, cut up by the pool).
function outcome(name, args, first) {
  try {
    if (first !== undefined && workerData.packResults && name === 'corpusErrorRates') {
      return { value: scoreCorpus(args[0], args[1], args[2], first) };
    }
    const fn = Object.prototype.hasOwnProperty.call(exported, name) ? exported[name] : undefined;
    if (typeof fn !== 'function') throw new TypeError(`the package has no function ${JSON.stringify(name)}`);
    return { value: fn(...args) };
  } catch (error) {
    return { error: errorFields(error) };
  }
}

parentPort.on('message', (request) => {
  if (request.shared !== undefined) {
    // without its memory: the one sent last
    if (request.shared.memory === undefined) request.shared.memory = sharedMemory;
    else sharedMemory = reusable(request.shared.memory) ? request.shared.memory : null;
    // chunks of a corpus in shared memory, taken until none is left
    parentPort.postMessage({ id: request.id, shared: scoreSharedChunks(request.shared, scoreCorpus, errorFields) });
  } else if (Array.isArray(request.batch)) {
    parentPort.postMessage({ id: request.id, outcomes: request.batch.map(([name, args]) => outcome(name, args)) });
  } else {
    const answer = outcome(request.name, request.args, request.first);
    const packer = answer.error === undefined ? packers[request.name] : undefined;
    const packed = packer === undefined ? null : packer.pack(answer.value);
    if (packed === null) {
      parentPort.postMessage({ id: request.id, ...answer });
    } else {
      parentPort.postMessage({ id: request.id, packed }, [packed.numbers.buffer]);
    }
  }
});
