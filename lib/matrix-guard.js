'use strict';

// Refuses, before any native work, a matrix call whose result the JavaScript
// heap could not give at the moment of the call; costs a few checks of the
// arguments and, for results over 256 KB, a few reads of the heap's figures.
//
// Running out of JavaScript heap is fatal to the whole process, not a
// catchable error, so this is the only defence of a caller who asks for too
// large a matrix. The rule: the bytes the result will take, grown by a
// calibrated share, plus a calibrated reserve, must fit in what the heap can
// still give: its limit less what is in use now (all spaces, so live data of
// the program and earlier results count; garbage not yet collected counts
// too, until a full collection that the guard makes before it refuses).
// A call is judged by the lengths as they stand, before any element is read;
// when an argument is an array, the module asks again once it has read the
// arguments and before it builds anything, with the lengths it read (and
// while it reads long arrays, with the tokens read so far), so an element
// getter that grows or shrinks an array cannot make the guard judge one
// length and the module convert another. Calls the rule does not judge (an
// argument that is neither a string nor a true array, a non-string element,
// a third argument that is no boolean) go to the native function, whose own
// checks throw exactly as before.

const v8 = require('node:v8');
const vm = require('node:vm');
const { types } = require('node:util');

// Everything used per call is taken now, so that a program that later
// replaces built-ins (Function.prototype.apply, Array.isArray, ...) changes
// nothing about the calls.
const reflectApply = Reflect.apply;
const bind = Function.prototype.bind;
const defineProperty = Object.defineProperty;
// The own property by which the module knows the guard's question
// (RESULT_JUDGE_MARK of binding/sorvik_native/result_judge.cpp).
const RESULT_JUDGE_MARK = 'sorvikNativeResultJudge';
const isArray = Array.isArray;
const isProxy = types.isProxy;
const ceil = Math.ceil;
const floor = Math.floor;
const charCodeAt = Function.prototype.call.bind(String.prototype.charCodeAt);
const getHeapStatistics = v8.getHeapStatistics;
const getHeapSpaceStatistics = v8.getHeapSpaceStatistics;
const RangeErrorConstructor = RangeError;
const setFlagsFromString = v8.setFlagsFromString;
const runInNewContext = vm.runInNewContext;
// A collector the program was started with (--expose-gc), if any.
const exposedCollector = typeof globalThis.gc === 'function' ? globalThis.gc : undefined;

// How V8 (as in Node.js 20) lays out the result. A row is an array object
// of 32 bytes and an element store of 16 + 8 bytes per cell. A store of at
// most MAX_REGULAR_OBJECT_BYTES goes to the old generation's pages of
// PAGE_BYTES, of which PAGE_AREA_BYTES hold objects, so rows are packed
// whole into pages and a row a little over a third or half of a page wastes
// the rest (up to half of every page). A larger store gets a chunk of its
// own, rounded up to whole OS pages after a header. What counts against the
// heap limit is the old generation's committed pages, not the bytes of the
// objects in them.
const ARRAY_OBJECT_BYTES = 32;
const STORE_HEADER_BYTES = 16;
const CELL_BYTES = 8;
const PAGE_BYTES = 256 * 1024;
const PAGE_AREA_BYTES = 256768;
const MAX_REGULAR_OBJECT_BYTES = 128 * 1024;
const LARGE_OBJECT_HEADER_BYTES = 8192;
const OS_PAGE_BYTES = 4096;
// Heap bytes held per token of an array argument while the call runs: at
// most its entry in the conversion's table of distinct tokens (calibrated
// when a copy of each array was made here as well).
const ARRAY_TOKEN_BYTES = 48;
// Calibrated by bench/heap-guard-calibration.js across heap limits from
// 128 MB to the default, with and without backtrace, for square matrices,
// one and four very long rows, many short or one-cell rows and rows of a
// third and a half of a page: the model undercounted what killed a call by
// at most 6% (11% once, for one long row whose text the call flattened into
// a second copy), so the modelled bytes are counted this many times over ...
const HEAP_SHARE_FACTOR = 1.06;
// ... and this much of the old generation's limit is kept back: room for a
// scavenge to promote the young generation, and a margin.
const HEAP_RESERVE_BYTES = 32 * 1024 * 1024;
// The young generation counts in heap_size_limit but never holds a result:
// three semi-spaces, 16 MB each unless the process was started with a larger
// --max-semi-space-size.
const YOUNG_GENERATION_BYTES = 3 * semiSpaceBytes();
// A result this small is not judged (reading the heap's figures costs about
// a third of a small call): a heap that cannot give it is exhausted for any
// JavaScript the program runs next.
const UNJUDGED_RESULT_BYTES = 256 * 1024;
// The longest strings whose result is always under UNJUDGED_RESULT_BYTES,
// backtrace included (64 x 64 code points take about 77 KB).
const SMALL_TEXT = 64;

// The longest array of a result: a row has at most this many cells and a
// matrix at most this many rows. V8 keeps an array whose length is set past
// it as a dictionary of its elements, many times the dense store counted
// here, so the module refuses such a matrix before computing it
// (MAX_RESULT_ARRAY_LENGTH of binding/sorvik_native/to_js.hpp), with this error.
const MAX_RESULT_ARRAY_LENGTH = 2 ** 25;

function arrayLimitRefusal(refLength, hypLength) {
  if (refLength >= MAX_RESULT_ARRAY_LENGTH) {
    return new RangeErrorConstructor(
      `ref has ${refLength} tokens: a matrix row would hold ${refLength + 1} cells, more than the ` +
        `${MAX_RESULT_ARRAY_LENGTH} an array of the result may hold`,
    );
  }
  if (hypLength >= MAX_RESULT_ARRAY_LENGTH) {
    return new RangeErrorConstructor(
      `hyp has ${hypLength} tokens: a matrix would have ${hypLength + 1} rows, more than the ` +
        `${MAX_RESULT_ARRAY_LENGTH} an array of the result may hold`,
    );
  }
  return null;
}

function semiSpaceBytes() {
  const flags = [...process.execArgv, ...String(process.env.NODE_OPTIONS || '').split(/\s+/)];
  let megabytes = 16;
  for (const flag of flags) {
    const match = /^--max[-_]semi[-_]space[-_]size=(\d+)$/.exec(flag);
    if (match) megabytes = Math.max(megabytes, Number(match[1]));
  }
  return megabytes * 1024 * 1024;
}

// Committed heap bytes of one array of `length` numbers.
function arrayBytes(length) {
  const store = STORE_HEADER_BYTES + CELL_BYTES * length;
  if (store > MAX_REGULAR_OBJECT_BYTES) {
    return ARRAY_OBJECT_BYTES + ceil((store + LARGE_OBJECT_HEADER_BYTES) / OS_PAGE_BYTES) * OS_PAGE_BYTES;
  }
  const perPage = floor(PAGE_AREA_BYTES / (store + ARRAY_OBJECT_BYTES));
  return PAGE_BYTES / perPage;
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

/**
 * The committed heap bytes a matrix result takes: `matrices` matrices (2
 * with backtrace), each an outer array of hypLength + 1 rows of refLength + 1
 * cells, and `arrayTokens` tokens of array arguments held during the call.
 * Nothing else the conversion makes is on the JavaScript heap in proportion
 * to the result: the cells pass through a buffer outside it, and each row is
 * made at its final length and filled in place.
 */
function resultBytes(refLength, hypLength, matrices, arrayTokens) {
  const rows = hypLength + 1;
  const cols = refLength + 1;
  const matrix = rows * arrayBytes(cols) + arrayBytes(rows);
  return matrices * matrix + arrayTokens * ARRAY_TOKEN_BYTES;
}

/**
 * What the heap can still give a result now: the old generation's limit
 * (heap_size_limit less the young generation) less its committed pages and
 * less what the young generation holds now, which may be promoted into it.
 */
function heapHeadroom() {
  const limit = getHeapStatistics().heap_size_limit;
  const spaces = getHeapSpaceStatistics();
  let committed = 0;
  for (let i = 0; i < spaces.length; i++) {
    const space = spaces[i];
    const name = space.space_name;
    if (name === 'read_only_space') continue;
    committed += name === 'new_space' || name === 'new_large_object_space' ? space.space_used_size : space.space_size;
  }
  return { limit, committed, free: limit - YOUNG_GENERATION_BYTES - committed };
}

// The heap's full collection, obtained at its first use: the program's own
// when it was started with --expose-gc; otherwise the flag is set just long
// enough to create one context that holds the collector, then cleared
// again. null when neither works.
let collector;

function fullCollection() {
  if (collector === undefined) {
    collector = null;
    if (exposedCollector !== undefined) {
      collector = exposedCollector;
    } else {
      try {
        setFlagsFromString('--expose-gc');
        collector = runInNewContext('gc');
      } catch {
        collector = null;
      } finally {
        setFlagsFromString('--no-expose-gc');
      }
    }
  }
  if (typeof collector === 'function') collector();
}

// Below this many committed bytes a full collection cannot free enough to
// change a refusal that matters.
const COLLECTED_BYTES = 16 * 1024 * 1024;

/**
 * Whether a result of `bytes` heap bytes may be built now, with the figures
 * judged. The heap's figures count garbage until it is collected, so a
 * result that does not fit is judged again after a full collection: a
 * refusal then means the live data leaves no room, and a program that drops
 * each large result before the next call is not refused for the garbage.
 */
function judge(bytes, collect = false) {
  const charged = bytes * HEAP_SHARE_FACTOR + HEAP_RESERVE_BYTES;
  let heap = heapHeadroom();
  if (charged > heap.free && collect && heap.committed > COLLECTED_BYTES && charged <= heap.free + heap.committed) {
    fullCollection();
    heap = heapHeadroom();
  }
  return { fits: charged <= heap.free, heap };
}

function refusal(name, what, bytes, heap) {
  return new RangeErrorConstructor(
    `${name}: ${what} would need about ${ceil(bytes)} bytes of heap, more than this process's heap can ` +
      `still give it (heap_size_limit ${heap.limit} bytes, ${heap.committed} of them taken, ${heap.free} free ` +
      `for results; a result may use (free - ${HEAP_RESERVE_BYTES}) / ${HEAP_SHARE_FACTOR} bytes)`,
  );
}

// The token count of a matrix argument as it stands before any element is
// read, or -1 when the value is neither a string nor a true array (left to
// the native checks). For an array only `length` is read, an own data
// property that runs no code; a proxy is not inspected at all.
function lengthBefore(value) {
  if (typeof value === 'string') return codePointCount(value);
  if (isArray(value) && !isProxy(value)) return value.length;
  return -1;
}

function guardMatrixFunction(name, native) {
  const judged = (refLength, hypLength, matrices, arrayTokens) => {
    const tooLong = arrayLimitRefusal(refLength, hypLength);
    if (tooLong !== null) throw tooLong;
    const bytes = resultBytes(refLength, hypLength, matrices, arrayTokens);
    if (bytes <= UNJUDGED_RESULT_BYTES) return;
    const verdict = judge(bytes, true);
    if (!verdict.fits) {
      throw refusal(name, `the result for ref length ${refLength} and hyp length ${hypLength}`, bytes, verdict.heap);
    }
  };
  // What the module asks once it has read the arguments, before it builds
  // anything (binding/sorvik_native/result_judge.hpp): about the result for the lengths
  // read (matrices 1 or 2), or, while it reads long arrays (matrices 0),
  // about the `arrayTokens` read so far, which a result always needs at
  // least once over.
  const judgeRead = (refLength, hypLength, matrices, arrayTokens) => {
    if (matrices !== 0) {
      judged(refLength, hypLength, matrices, arrayTokens);
      return;
    }
    const bytes = resultBytes(arrayTokens, 0, 1, arrayTokens);
    if (bytes <= UNJUDGED_RESULT_BYTES) return;
    const verdict = judge(bytes, true);
    if (!verdict.fits) {
      throw refusal(name, `the array arguments (at least ${arrayTokens} elements read)`, bytes, verdict.heap);
    }
  };
  // The module asks a receiver only when it carries this own property, so a
  // function it is merely called on (as a method of a function object) is
  // never called.
  defineProperty(judgeRead, RESULT_JUDGE_MARK, { value: true });
  // The module with the question as its receiver, for calls that pass their
  // arguments as they are.
  const asking = reflectApply(bind, native, [judgeRead]);
  // Any other call: judged by the lengths as they stand, before any element
  // is read (a result that cannot fit is refused without running an element
  // getter); with an array among the arguments the module asks again with
  // the lengths it read. The module gets no receiver of the caller's (a
  // function there would be taken for the question).
  // Its own arguments are the call's, passed on as they are; `ref`, `hyp`
  // and `flag` the first three (undefined where not passed).
  const judgedCall = function (ref, hyp, flag) {
    const args = arguments;
    const count = args.length;
    // A third argument that is no boolean fails natively before any matrix
    // is built, so such a call is left to that check.
    const flagValid = count < 3 || typeof flag === 'boolean';
    const matrices = count >= 3 && flag === true ? 2 : 1;
    const refBefore = lengthBefore(ref);
    const hypBefore = refBefore < 0 ? -1 : lengthBefore(hyp);
    if (refBefore >= 0 && hypBefore >= 0 && flagValid) {
      const arrayTokens = (typeof ref === 'string' ? 0 : refBefore) + (typeof hyp === 'string' ? 0 : hypBefore);
      judged(refBefore, hypBefore, matrices, arrayTokens);
    }
    if (typeof ref === 'string' && typeof hyp === 'string') return reflectApply(native, undefined, args);
    return reflectApply(native, judgeRead, args);
  };
  // The common sentence-sized calls, kept small. Two strings of at most
  // SMALL_TEXT UTF-16 units (so at most as many code points) make a result
  // too small to judge, and strings run no code when read: such a call goes
  // straight to the module. Two arrays: the module asks about their lengths
  // before it reads them (a proxy, which it refuses unread, included) and
  // about the lengths it read, so nothing is read here.
  const guarded = function (ref, hyp, flag) {
    const count = arguments.length;
    if (count === 2 || count === 3) {
      if (typeof ref === 'string' && typeof hyp === 'string') {
        if (ref.length <= SMALL_TEXT && hyp.length <= SMALL_TEXT) {
          return count === 2 ? native(ref, hyp) : native(ref, hyp, flag);
        }
      } else if (isArray(ref) && isArray(hyp)) {
        return count === 2 ? asking(ref, hyp) : asking(ref, hyp, flag);
      }
    }
    // Forwarded as they are, so that the common calls above make no
    // arguments object.
    return reflectApply(judgedCall, undefined, arguments);
  };
  Object.defineProperty(guarded, 'name', { value: name });
  return guarded;
}

module.exports = {
  guardMatrixFunction,
  arrayLimitRefusal,
  MAX_RESULT_ARRAY_LENGTH,
  resultBytes,
  heapHeadroom,
  judge,
  HEAP_SHARE_FACTOR,
  HEAP_RESERVE_BYTES,
  YOUNG_GENERATION_BYTES,
  UNJUDGED_RESULT_BYTES,
};
