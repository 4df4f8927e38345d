'use strict';

// The worker side of a pool: calls the package export named by each request
// with the request's arguments and posts back the result or the error, one
// request at a time (the cost is that of the call plus one structured clone
// of its arguments and result each way).

const { parentPort } = require('node:worker_threads');
const sorvikNative = require('../index');

parentPort.on('message', ({ id, name, args }) => {
  let reply;
  try {
    const fn = Object.prototype.hasOwnProperty.call(sorvikNative, name) ? sorvikNative[name] : undefined;
    if (typeof fn !== 'function') throw new TypeError(`the package has no function ${JSON.stringify(name)}`);
    reply = { id, value: fn(...args) };
  } catch (error) {
    const isError = error instanceof Error;
    reply = {
      id,
      error: {
        name: isError ? error.name : 'Error',
        message: isError ? error.message : String(error),
        code: isError && typeof error.code === 'string' ? error.code : undefined,
      },
    };
  }
  parentPort.postMessage(reply);
});
