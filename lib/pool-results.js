'use strict';

// Results that a pool's worker sends as numbers in one Float64Array, whose
// buffer is transferred rather than cloned, and that the calling thread
// turns back into the very objects the function returned. Rebuilding plain
// objects of a known shape costs the calling thread a small fraction of
// what deserializing their clone does, so a pool of many threads is not held
// back by the one thread that receives everything. One entry per function:
// pack(result) gives { numbers, rest } or null (the result is then cloned
// as usual), unpack({ numbers, rest }) the result. O(size of the result).

const { OwnArray } = require('./own-array');
const { countAt } = require('./error-rates');

// The fields of one level of errorRates (words or characters), in the order
// errorRates creates them.
const LEVEL_FIELDS = ['rate', 'substitutions', 'deletions', 'insertions', 'referenceLength', 'hits', 'hypothesisLength'];
const MEASURES = ['mer', 'wil', 'wip'];
// Numbers per result of errorRates: both levels, then the measures.
const RESULT_NUMBERS = 2 * LEVEL_FIELDS.length + MEASURES.length;

// The fields are named one by one, in LEVEL_FIELDS' order: a loop over
// their names makes every access a lookup by name, and packed a corpus ten
// times slower.
function writeLevel(numbers, k, level) {
  numbers[k] = level.rate;
  numbers[k + 1] = level.substitutions;
  numbers[k + 2] = level.deletions;
  numbers[k + 3] = level.insertions;
  numbers[k + 4] = level.referenceLength;
  numbers[k + 5] = level.hits;
  numbers[k + 6] = level.hypothesisLength;
}

function writeResult(numbers, at, result) {
  writeLevel(numbers, at, result.wer);
  writeLevel(numbers, at + LEVEL_FIELDS.length, result.cer);
  const m = at + 2 * LEVEL_FIELDS.length;
  numbers[m] = result.mer;
  numbers[m + 1] = result.wil;
  numbers[m + 2] = result.wip;
}

function readLevel(numbers, k) {
  return {
    rate: numbers[k],
    substitutions: countAt(numbers, k + 1),
    deletions: countAt(numbers, k + 2),
    insertions: countAt(numbers, k + 3),
    referenceLength: countAt(numbers, k + 4),
    hits: countAt(numbers, k + 5),
    hypothesisLength: countAt(numbers, k + 6),
  };
}

// One result of errorRates (without alignment) from numbers[at..], with the
// normalization record every pair of a corpus shares.
function readResult(numbers, at, normalization) {
  const m = at + 2 * LEVEL_FIELDS.length;
  return {
    wer: readLevel(numbers, at),
    cer: readLevel(numbers, at + LEVEL_FIELDS.length),
    mer: numbers[m],
    wil: numbers[m + 1],
    wip: numbers[m + 2],
    normalization,
  };
}

// The pairs of a packed corpusErrorRates result, stored in `into` (an
// OwnArray) from index `at` on, each with the shared `normalization`.
function readPairs(numbers, normalization, into, at) {
  const count = numbers.length / RESULT_NUMBERS - 1;
  for (let p = 0; p < count; p++) into.set(at + p, readResult(numbers, RESULT_NUMBERS * (p + 1), normalization));
  return count;
}

// The word and character totals of a packed corpusErrorRates result.
function readTotals(numbers) {
  return { wer: readLevel(numbers, 0), cer: readLevel(numbers, LEVEL_FIELDS.length) };
}

// corpusErrorRates: the totals, then each pair; only when no pair has an
// alignment (those are cloned as usual).
const corpusErrorRates = {
  pack(result) {
    const { pairs } = result;
    if (!Array.isArray(pairs) || pairs.some((pair) => pair.alignment !== undefined)) return null;
    const numbers = new Float64Array(RESULT_NUMBERS * (pairs.length + 1));
    writeResult(numbers, 0, result);
    for (let p = 0; p < pairs.length; p++) writeResult(numbers, RESULT_NUMBERS * (p + 1), pairs[p]);
    return { numbers, rest: result.normalization };
  },
  unpack({ numbers, rest: normalization }) {
    const pairs = new OwnArray();
    readPairs(numbers, normalization, pairs, 0);
    const result = readResult(numbers, 0, normalization);
    result.pairs = pairs.done();
    return result;
  },
};

const PACKED_RESULTS = { __proto__: null, corpusErrorRates };

const LEVEL_NUMBERS = LEVEL_FIELDS.length;

module.exports = { PACKED_RESULTS, readPairs, readTotals, readResult, readLevel, writeResult, writeLevel, RESULT_NUMBERS, LEVEL_NUMBERS };
