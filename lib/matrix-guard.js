'use strict';

// Refuses, before any native work, a matrix call whose result could not fit
// in this process's JavaScript heap. Every result cell becomes one element of
// a row array, about 8 bytes of heap each, so a matrix near the heap limit
// would end the whole process with a fatal out-of-memory error instead of a
// catchable one. Calls that stay below the limit, and every call whose
// arguments are not both strings or arrays, go to the native function
// unchanged, so its argument checks and errors stay exactly as they are.

const v8 = require('node:v8');
const { types } = require('node:util');

// Heap bytes per result cell: one 8-byte array element.
const HEAP_BYTES_PER_CELL = 8;
// Of the heap limit, the young generation and what the program already holds
// are not available to the result: a fixed reserve and a share are kept back.
const HEAP_RESERVE_BYTES = 64 * 1024 * 1024;
const HEAP_SHARE = 0.93;

function heapLimit() {
  return v8.getHeapStatistics().heap_size_limit;
}

// The most cells a matrix call may return in this process.
function cellLimit() {
  const budget = heapLimit() * HEAP_SHARE - HEAP_RESERVE_BYTES;
  return Math.max(0, Math.floor(budget / HEAP_BYTES_PER_CELL));
}

// Code points of a string, as the module counts them: a surrogate pair is one
// code point, every other UTF-16 unit (a lone surrogate included) one.
function codePointCount(text) {
  let count = text.length;
  for (let i = 0; i + 1 < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xd800 && unit <= 0xdbff) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        count--;
        i++;
      }
    }
  }
  return count;
}

// The token count of a matrix argument, or -1 when the value is neither a
// string nor a true array (left to the native checks). For an array only
// `length` is read, an own data property that runs no code; a proxy is not
// inspected at all.
function tokenUpperBound(value) {
  if (typeof value === 'string') return value.length;
  if (Array.isArray(value) && !types.isProxy(value)) return value.length;
  return -1;
}

function tokenCount(value) {
  return typeof value === 'string' ? codePointCount(value) : value.length;
}

function guardMatrixFunction(name, native) {
  const guarded = function (...args) {
    const [ref, hyp] = args;
    const refBound = tokenUpperBound(ref);
    const hypBound = tokenUpperBound(hyp);
    // A third argument that is no boolean fails natively before any matrix
    // is built, so it is left to that check.
    const flagPassed = args.length >= 3;
    if (refBound >= 0 && hypBound >= 0 && (!flagPassed || typeof args[2] === 'boolean')) {
      const matrices = flagPassed && args[2] === true ? 2 : 1;
      const limit = cellLimit();
      // UTF-16 lengths bound the code-point counts, which are counted only
      // when the bound alone is over the limit.
      if ((refBound + 1) * (hypBound + 1) * matrices > limit) {
        const refLength = tokenCount(ref);
        const hypLength = tokenCount(hyp);
        const cells = (refLength + 1) * (hypLength + 1) * matrices;
        if (cells > limit) {
          throw new RangeError(
            `${name}: the result for ref length ${refLength} and hyp length ${hypLength} ` +
              `would hold ${cells} cells, over the limit of ${limit} cells that this process's heap ` +
              `(heap_size_limit ${heapLimit()} bytes) can hold`,
          );
        }
      }
    }
    return native.apply(this, args);
  };
  Object.defineProperty(guarded, 'name', { value: name });
  return guarded;
}

module.exports = { guardMatrixFunction, cellLimit };
