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

// Everything used per call is taken now, so that a program that later
// replaces built-ins (Function.prototype.apply, Array.isArray, ...) changes
// nothing about the calls.
const reflectApply = Reflect.apply;
const isArray = Array.isArray;
const isProxy = types.isProxy;
const floor = Math.floor;
const charCodeAt = Function.prototype.call.bind(String.prototype.charCodeAt);
const RangeErrorConstructor = RangeError;

// Heap bytes per result cell: one 8-byte array element.
const HEAP_BYTES_PER_CELL = 8;
// While the rows are made the conversion also holds a zero-filled row of the
// matrix's width, grown element by element, as a template: a few rows'
// worth, which matters only for matrices of very few rows.
const TEMPLATE_ROWS = 3;
// Of the heap limit, the young generation and what the program already holds
// are not available to the result: a fixed reserve and a share are kept back.
const HEAP_RESERVE_BYTES = 64 * 1024 * 1024;
const HEAP_SHARE = 0.93;

// The heap limit is fixed for the life of the process.
const HEAP_LIMIT = v8.getHeapStatistics().heap_size_limit;
const CELL_LIMIT = Math.max(0, floor((HEAP_LIMIT * HEAP_SHARE - HEAP_RESERVE_BYTES) / HEAP_BYTES_PER_CELL));

// The most cells a matrix call may return in this process.
function cellLimit() {
  return CELL_LIMIT;
}

// Code points of a string, as the module counts them: a surrogate pair is one
// code point, every other UTF-16 unit (a lone surrogate included) one.
function codePointCount(text) {
  let count = text.length;
  for (let i = 0; i + 1 < text.length; i++) {
    const unit = charCodeAt(text, i);
    if (unit >= 0xd800 && unit <= 0xdbff) {
      const next = charCodeAt(text, i + 1);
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
  if (isArray(value) && !isProxy(value)) return value.length;
  return -1;
}

function tokenCount(value) {
  return typeof value === 'string' ? codePointCount(value) : value.length;
}

// The heap cells a call with these token counts needs: every matrix cell,
// plus the template row. Grows with both lengths, so the UTF-16 lengths of
// strings give an upper bound.
function cellsNeeded(refLength, hypLength, matrices) {
  return (refLength + 1) * (hypLength + 1) * matrices + TEMPLATE_ROWS * (refLength + 1);
}

function guardMatrixFunction(name, native) {
  const guarded = function (...args) {
    const ref = args[0];
    const hyp = args[1];
    const refBound = tokenUpperBound(ref);
    const hypBound = tokenUpperBound(hyp);
    // A third argument that is no boolean fails natively before any matrix
    // is built, so it is left to that check.
    const flagPassed = args.length >= 3;
    if (refBound >= 0 && hypBound >= 0 && (!flagPassed || typeof args[2] === 'boolean')) {
      const matrices = flagPassed && args[2] === true ? 2 : 1;
      const limit = CELL_LIMIT;
      // UTF-16 lengths bound the code-point counts, which are counted only
      // when the bound alone is over the limit.
      if (cellsNeeded(refBound, hypBound, matrices) > limit) {
        const refLength = tokenCount(ref);
        const hypLength = tokenCount(hyp);
        const cells = cellsNeeded(refLength, hypLength, matrices);
        if (cells > limit) {
          throw new RangeErrorConstructor(
            `${name}: the result for ref length ${refLength} and hyp length ${hypLength} ` +
              `would need ${cells} cells of heap, over the limit of ${limit} cells that this process's heap ` +
              `(heap_size_limit ${HEAP_LIMIT} bytes) can hold`,
          );
        }
      }
    }
    return reflectApply(native, this, args);
  };
  Object.defineProperty(guarded, 'name', { value: name });
  return guarded;
}

module.exports = { guardMatrixFunction, cellLimit };
