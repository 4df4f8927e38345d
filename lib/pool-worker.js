'use strict';

// The worker side of a pool: calls the export named by each request (of the
// package, or of the module the pool names) with the request's arguments and
// posts back the result or the error. A request is one call ({ id, name, args }) or a batch of calls ({ id, batch:
// [[name, args], ...] }) answered by one message of outcomes in order, which
// saves a message each way per call. Cost: that of the calls plus one
// structured clone of the arguments and results each way.

const { parentPort, workerData } = require('node:worker_threads');

const exported = require(workerData.modulePath);

function errorFields(error) {
  const isError = error instanceof Error;
  return {
    name: isError ? error.name : 'Error',
    message: isError ? error.message : String(error),
    code: isError && typeof error.code === 'string' ? error.code : undefined,
  };
}

function outcome(name, args) {
  try {
    const fn = Object.prototype.hasOwnProperty.call(exported, name) ? exported[name] : undefined;
    if (typeof fn !== 'function') throw new TypeError(`the package has no function ${JSON.stringify(name)}`);
    return { value: fn(...args) };
  } catch (error) {
    return { error: errorFields(error) };
  }
}

parentPort.on('message', (request) => {
  if (Array.isArray(request.batch)) {
    parentPort.postMessage({ id: request.id, outcomes: request.batch.map(([name, args]) => outcome(name, args)) });
  } else {
    parentPort.postMessage({ id: request.id, ...outcome(request.name, request.args) });
  }
});
