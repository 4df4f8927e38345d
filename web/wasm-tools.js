'use strict';

// The functions that lib/ calls on the package's tools binary, with the same
// arguments and results, over an instance of the WebAssembly build of the
// cores (wasm/). Each call lays its inputs out in the module's input area,
// runs one export and copies the result out: O(length) besides the work
// itself. The module's memory grows as needed, so every view of it is made
// after the call that may have grown it.

const { wellFormed } = require('../lib/text-normalization');

// Zero units after a joined text of levenshteinDistances, so that the
// vector lanes may read whole vectors past its end (NarrowPairLanes::MAX_TEXT).
const PADDING_UNITS = 64;
// Codes of array elements that are not a single code point start above U+10FFFF.
const FIRST_INTERNED_CODE = 0x110000;
const COUNTS_LENGTH = 12;
const MAX_INPUT_BYTES = 2 ** 32 - 8;
const FAILURES = [null, Error, TypeError, RangeError];
const NOT_LOADED =
  'sorvik_native/web: the WebAssembly engine is not loaded yet: await init() before calling its functions';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

let wasm = null;

function engine() {
  if (wasm === null) throw new Error(NOT_LOADED);
  return wasm;
}

/** Throws the failure that the last call recorded, when `status` says it failed. */
function check(status) {
  if (status === 0) return;
  const bytes = new Uint8Array(wasm.memory.buffer);
  const start = wasm.sorvik_failure_message() >>> 0;
  let end = start;
  while (bytes[end] !== 0) end += 1;
  const Failure = FAILURES[status] || Error;
  throw new Failure(decoder.decode(bytes.subarray(start, end)));
}

/**
 * The input area laid out for `sizes` (bytes of each input, in order), each
 * input at a multiple of 8: returns the address of each.
 */
function layOut(sizes) {
  const addresses = new Array(sizes.length);
  let total = 0;
  for (let k = 0; k < sizes.length; k += 1) {
    addresses[k] = total;
    total += Math.ceil(sizes[k] / 8) * 8;
  }
  // More than 32-bit addresses reach cannot be had, as an allocation that fails natively.
  if (total > MAX_INPUT_BYTES) throw new Error('std::bad_alloc');
  const area = engine().sorvik_input(Math.max(total, 8)) >>> 0;
  // No room: the failure (an Error, as a failed allocation is natively) is recorded.
  if (area === 0) check(1);
  for (let k = 0; k < sizes.length; k += 1) addresses[k] += area;
  return addresses;
}

/** A copy of result part `part` of the last call, as an array of `Type`. */
function result(part, Type) {
  const start = wasm.sorvik_result(part) >>> 0;
  const bytes = wasm.sorvik_result_size(part) >>> 0;
  return new Type(wasm.memory.buffer.slice(start, start + bytes));
}

/** Writes the code points of `text` (a lone surrogate as U+FFFD) at `codes[at]`; returns how many. */
function writeCodePoints(text, codes, at) {
  let count = 0;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    if (unit < 0xd800 || unit > 0xdfff) {
      codes[at + count] = unit;
    } else if (unit <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        codes[at + count] = 0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00);
        i += 1;
      } else {
        codes[at + count] = 0xfffd;
      }
    } else {
      codes[at + count] = 0xfffd;
    }
    count += 1;
  }
  return count;
}

function stringArgument(value, name) {
  if (typeof value !== 'string') throw new TypeError(`${name} must be a string`);
  return value;
}

function int32Argument(value, name) {
  if (!(value instanceof Int32Array)) throw new TypeError(`${name} must be an Int32Array`);
  return value;
}

/**
 * The tokens of one side of a distance call: a string's code points, or one
 * code per element of an array of strings (an element of one code point is
 * that code point, so "ab" and ["a", "b"] are the same tokens; any other an
 * interned code, equal for equal elements within the call). Elements are
 * read once each, in order.
 */
function tokensOf(value, interned) {
  if (typeof value === 'string') return value;
  if (!Array.isArray(value)) throw new TypeError('A string or an array of strings was expected');
  const codes = new Array(value.length);
  const single = [0];
  for (let i = 0; i < value.length; i += 1) {
    const element = value[i];
    if (typeof element !== 'string') throw new TypeError('A string was expected');
    if (element.length <= 2 && element.length > 0 && writeCodePoints(element, single, 0) === 1) {
      codes[i] = single[0];
      continue;
    }
    const key = wellFormed(element);
    let code = interned.get(key);
    if (code === undefined) {
      code = FIRST_INTERNED_CODE + interned.size;
      interned.set(key, code);
    }
    codes[i] = code;
  }
  return codes;
}

/** Writes tokens (a string or codes) at `codes[at]`; returns how many. */
function writeTokens(tokens, codes, at) {
  if (typeof tokens === 'string') return writeCodePoints(tokens, codes, at);
  codes.set(tokens, at);
  return tokens.length;
}

/** Lays out and writes the code points of two strings; returns [ref address, ref size, hyp address, hyp size]. */
function twoTexts(ref, hyp) {
  const [refAt, hypAt] = layOut([4 * ref.length, 4 * hyp.length]);
  const codes = new Uint32Array(wasm.memory.buffer);
  const refSize = writeCodePoints(ref, codes, refAt / 4);
  const hypSize = writeCodePoints(hyp, codes, hypAt / 4);
  return [refAt, refSize, hypAt, hypSize];
}

function readCounts(counts) {
  if (!(counts instanceof Float64Array) || counts.length < COUNTS_LENGTH) {
    throw new TypeError('counts must be a Float64Array of 12 elements');
  }
  return counts;
}

function readFlag(alignment) {
  if (typeof alignment !== 'boolean') throw new TypeError('alignment must be a boolean');
  return alignment ? 1 : 0;
}

function scoreResult(counts, alignment) {
  counts.set(result(0, Float64Array).subarray(0, COUNTS_LENGTH));
  return alignment ? result(1, Uint8Array) : undefined;
}

/** A whole number from `least` to 2**31 - 1, else a RangeError naming it. */
function wholeNumber(value, name, least) {
  const number = typeof value === 'number' ? value : 0.5;
  if (!(number >= least && number <= 2147483647 && Number.isInteger(number))) {
    throw new RangeError(`${name} must be a whole number from ${least} to 2147483647`);
  }
  return number;
}

// The measurement options of alignDelimited with their least values, read
// in the tools binary's order; 0 for one not given keeps the core's default.
const PIECE_OPTIONS = [
  ['windowLength', 16],
  ['leadIn', 1],
  ['anchorRun', 1],
  ['context', 1],
];

// The whole-number options, then narrowFirst as 1 or 0 (1 when not given),
// then junctionReach (-1 when not given: 0 is a value of its own).
function pieceOptions(pieces) {
  if (pieces === undefined) return PIECE_OPTIONS.map(() => 0).concat(1, -1);
  if (pieces === null || (typeof pieces !== 'object' && typeof pieces !== 'function')) {
    throw new TypeError('pieces must be an object');
  }
  const numbers = PIECE_OPTIONS.map(([name, least]) => {
    const value = pieces[name];
    return value === undefined ? 0 : wholeNumber(value, `pieces.${name}`, least);
  });
  const narrowFirst = pieces.narrowFirst;
  if (narrowFirst !== undefined && typeof narrowFirst !== 'boolean') {
    throw new TypeError('pieces.narrowFirst must be a boolean');
  }
  const reach = pieces.junctionReach;
  return numbers.concat(narrowFirst === false ? 0 : 1, reach === undefined ? -1 : wholeNumber(reach, 'pieces.junctionReach', 0));
}

function delimitedSide(input, text, types, map) {
  return [stringArgument(input[text], text), int32Argument(input[types], types), int32Argument(input[map], map)];
}

const tools = {
  levenshteinDistance(ref, hyp, model, maxDistance) {
    engine();
    if (arguments.length < 2) throw new Error('ref and hyp are required');
    // Interned codes are shared by both sides, and needed only for arrays.
    const interned = typeof ref === 'string' && typeof hyp === 'string' ? null : new Map();
    const refTokens = tokensOf(ref, interned);
    const hypTokens = tokensOf(hyp, interned);
    const [refAt, hypAt] = layOut([4 * refTokens.length, 4 * hypTokens.length]);
    const codes = new Uint32Array(wasm.memory.buffer);
    const refSize = writeTokens(refTokens, codes, refAt / 4);
    const hypSize = writeTokens(hypTokens, codes, hypAt / 4);
    const bound = maxDistance === undefined ? -1 : Number(maxDistance);
    check(wasm.sorvik_levenshtein_distance(refAt, refSize, hypAt, hypSize, model === undefined ? 0 : model, bound));
    return result(0, Float64Array)[0];
  },

  // ids: an Int32Array of the ref's refCount token ids, then the hyp's.
  levenshteinDistanceOfIds(ids, refCount, hypCount, model, maxDistance) {
    engine();
    if (arguments.length < 5) throw new Error('five arguments are required');
    int32Argument(ids, 'ids');
    if (!(refCount >= 0 && hypCount >= 0 && refCount + hypCount <= ids.length)) {
      throw new RangeError('more ids than the array holds');
    }
    const [refAt, hypAt] = layOut([4 * refCount, 4 * hypCount]);
    const words = new Int32Array(wasm.memory.buffer);
    words.set(ids.subarray(0, refCount), refAt / 4);
    words.set(ids.subarray(refCount, refCount + hypCount), hypAt / 4);
    const bound = maxDistance === undefined ? -1 : Number(maxDistance);
    check(wasm.sorvik_levenshtein_distance(refAt, refCount, hypAt, hypCount, model === undefined ? 0 : model, bound));
    return result(0, Float64Array)[0];
  },

  levenshteinDistances(out, start, end, text, ends, model, maxDistance) {
    engine();
    if (arguments.length < 7) throw new Error('seven arguments are required');
    int32Argument(out, 'out');
    int32Argument(ends, 'ends');
    stringArgument(text, 'text');
    if (!(start >= 0 && start <= end && end <= out.length && ends.length / 2 >= end - start)) {
      throw new Error('pair counts do not agree');
    }
    const count = end - start;
    const [textAt, endsAt] = layOut([2 * (text.length + PADDING_UNITS), 4 * 2 * count]);
    const buffer = wasm.memory.buffer;
    const units = new Uint16Array(buffer, textAt, text.length + PADDING_UNITS);
    for (let i = 0; i < text.length; i += 1) units[i] = text.charCodeAt(i);
    units.fill(0, text.length);
    new Int32Array(buffer, endsAt, 2 * count).set(ends.subarray(0, 2 * count));
    check(wasm.sorvik_levenshtein_distances(textAt, text.length, endsAt, count, model, maxDistance));
    out.set(result(0, Int32Array), start);
  },

  scoreTexts(ref, hyp, counts, alignment) {
    engine();
    stringArgument(ref, 'ref');
    stringArgument(hyp, 'hyp');
    readCounts(counts);
    const flag = readFlag(alignment);
    // UTF-8 takes at most three bytes per UTF-16 unit.
    const [refAt, hypAt] = layOut([3 * ref.length, 3 * hyp.length]);
    const bytes = new Uint8Array(wasm.memory.buffer);
    const refBytes = encoder.encodeInto(ref, bytes.subarray(refAt, refAt + 3 * ref.length)).written;
    const hypBytes = encoder.encodeInto(hyp, bytes.subarray(hypAt, hypAt + 3 * hyp.length)).written;
    check(wasm.sorvik_score_texts(refAt, refBytes, hypAt, hypBytes, flag));
    return scoreResult(counts, alignment);
  },

  scoreTokenIds(refWords, hypWords, refCharacters, hypCharacters, counts, alignment) {
    engine();
    const sides = [
      int32Argument(refWords, 'refWords'),
      int32Argument(hypWords, 'hypWords'),
      int32Argument(refCharacters, 'refCharacters'),
      int32Argument(hypCharacters, 'hypCharacters'),
    ];
    readCounts(counts);
    const flag = readFlag(alignment);
    const addresses = layOut(sides.map((side) => 4 * side.length));
    const ids = new Int32Array(wasm.memory.buffer);
    sides.forEach((side, k) => ids.set(side, addresses[k] / 4));
    check(
      wasm.sorvik_score_token_ids(
        addresses[0],
        refWords.length,
        addresses[1],
        hypWords.length,
        addresses[2],
        refCharacters.length,
        addresses[3],
        hypCharacters.length,
        flag,
      ),
    );
    return scoreResult(counts, alignment);
  },

  findOptimalCells(ref, hyp) {
    engine();
    check(wasm.sorvik_find_optimal_cells(...twoTexts(stringArgument(ref, 'ref'), stringArgument(hyp, 'hyp'))));
    return {
      backtraceNodes: result(0, Int32Array),
      unambiguousMatches: result(1, Int32Array),
      totalCost: result(2, Int32Array)[0],
    };
  },

  findWordAlignedNodes(ref, hyp) {
    engine();
    check(wasm.sorvik_find_word_aligned_nodes(...twoTexts(stringArgument(ref, 'ref'), stringArgument(hyp, 'hyp'))));
    return result(0, Int32Array);
  },

  alignDelimited(input, beamSize, pieces) {
    engine();
    if (input === null || (typeof input !== 'object' && typeof input !== 'function')) {
      throw new TypeError('input must be an object');
    }
    const ref = delimitedSide(input, 'ref', 'refCharTypes', 'refIndexMap');
    const hyp = delimitedSide(input, 'hyp', 'hypCharTypes', 'hypIndexMap');
    const beam = wholeNumber(beamSize, 'beamSize', 1);
    const options = pieceOptions(pieces);
    const sizes = [ref, hyp].flatMap(([text, types, map]) => [4 * text.length, 4 * types.length, 4 * map.length]);
    const at = layOut(sizes);
    const words = new Int32Array(wasm.memory.buffer);
    const codes = new Uint32Array(wasm.memory.buffer);
    const args = [];
    [ref, hyp].forEach(([text, types, map], side) => {
      const [textAt, typesAt, mapAt] = at.slice(3 * side, 3 * side + 3);
      const size = writeCodePoints(text, codes, textAt / 4);
      words.set(types, typesAt / 4);
      words.set(map, mapAt / 4);
      args.push(textAt, size, typesAt, types.length, mapAt, map.length);
    });
    check(wasm.sorvik_align_delimited(...args, beam, ...options));
    return result(0, Float64Array);
  },
};

/** Makes `instance` (of the WebAssembly build) the engine of every function above. */
function attach(instance) {
  const exports = instance.exports;
  if (typeof exports._initialize === 'function') exports._initialize();
  wasm = exports;
}

/** True once an instance is attached. */
function attached() {
  return wasm !== null;
}

/** The size of the engine's memory in bytes (it only grows). */
function memoryBytes() {
  return engine().memory.buffer.byteLength;
}

module.exports = { tools, attach, attached, memoryBytes };
