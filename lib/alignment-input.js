'use strict';

// Prepares the argument object of sorvikBeamSearch from two plain texts.

const tools = require('./load-tools');
const { splitWords } = require('./words');
const { defaultCharType } = require('./char-types');
const { buildDelimitedText } = require('./delimited-text');
const { checkWellFormed, checkFunction, checkOptions, typeError } = require('./arguments');
const { OwnArray } = require('./own-array');

/** The character classifier of the options, its results checked. */
function classifierOf(fn, options) {
  if (options.charType === undefined) return defaultCharType;
  const charType = checkFunction(fn, 'options.charType', options.charType);
  const expected = 'a whole number from -2147483648 to 2147483647';
  return (char) => {
    const type = charType(char);
    // A classifier that breaks its contract is a wrong value whatever it
    // returned, so every bad result is a TypeError.
    if (!Number.isInteger(type) || type < -2147483648 || type > 2147483647) {
      throw typeError(fn, `the result of options.charType(${JSON.stringify(char)})`, expected, type);
    }
    return type;
  };
}

/**
 * Backtrace nodes and unambiguous matches of two delimited texts, as
 * [hypothesis index, reference index] pairs. The nodes follow the word-level
 * edit alignment (prepare/word_aligned_nodes.hpp): cells between words on an
 * optimal word alignment, cells near the diagonal of the word pairs it
 * substitutes or matches, and cells of the words it inserts or deletes, so
 * that cutting a word across a word of the other text pays the search's
 * off-node surcharge. The matches are the ">"-against-">" cells of the
 * delimiter-aware distance matrix (computeSorvikDistanceMatrix) reached by
 * MATCH alone on every optimal path. Both are found natively in memory
 * linear in the texts (beside the result and the word-level matrix), never
 * as a JavaScript matrix.
 */
function optimalPairs(refDelimited, hypDelimited) {
  const cells = tools.findOptimalCells(refDelimited.text, hypDelimited.text);
  const nodes = tools.findWordAlignedNodes(refDelimited.text, hypDelimited.text);
  return { backtraceNodeSet: pairsOf(nodes), unambiguousMatches: pairsOf(cells.unambiguousMatches) };
}

/** [[a, b], [c, d], ...] from the flat [a, b, c, d, ...]. */
function pairsOf(flat) {
  const pairs = new OwnArray();
  for (let k = 0; 2 * k + 1 < flat.length; k += 1) pairs.set(k, [flat[2 * k], flat[2 * k + 1]]);
  return pairs.done();
}

// The longest text, in UTF-16 units, that is aligned: its delimited form
// (each word between "<" and ">") then has at most 2 * MAX_ALIGNED_UNITS + 1
// positions, and every array made for it stays within the 2^25 elements V8
// keeps dense. A longer text is refused before anything is made for it.
const MAX_ALIGNED_UNITS = 2 ** 24 - 1;

function checkAlignableLength(fn, name, text) {
  if (text.length > MAX_ALIGNED_UNITS) {
    throw new RangeError(
      `${fn}: ${name} is too long to align: ${text.length} UTF-16 units, more than the ${MAX_ALIGNED_UNITS} ` +
        'a text may have',
    );
  }
}

/**
 * Both texts split and delimited: per side, the split text and its delimited
 * form (what reading the search's rows back needs). The texts are checked by
 * the public function that calls this; `options` is the checked copy of the
 * caller's options (from checkOptions); `fn` names that function in errors.
 */
function prepareDelimited(ref, hyp, options = {}, fn = 'prepareAlignmentInput') {
  checkAlignableLength(fn, 'ref', ref);
  checkAlignableLength(fn, 'hyp', hyp);
  const charType = classifierOf(fn, options);
  const refSplit = splitWords(ref);
  const hypSplit = splitWords(hyp);
  const refDelimited = buildDelimitedText(refSplit, charType);
  const hypDelimited = buildDelimitedText(hypSplit, charType);
  return { refSplit, hypSplit, refDelimited, hypDelimited };
}

/**
 * The argument object of sorvikBeamSearch for two delimited texts and their
 * backtrace nodes and unambiguous matches.
 */
function searchInput({ refDelimited, hypDelimited }, backtraceNodeSet, unambiguousMatches) {
  return {
    ref: refDelimited.text,
    hyp: hypDelimited.text,
    refMaxIndex: refDelimited.length - 1,
    hypMaxIndex: hypDelimited.length - 1,
    refCharTypes: refDelimited.charTypes,
    hypCharTypes: hypDelimited.charTypes,
    refIndexMap: refDelimited.indexMap,
    hypIndexMap: hypDelimited.indexMap,
    backtraceNodeSet,
    unambiguousMatches,
  };
}

/**
 * The beam-search input and, per side, the split text and its delimited form.
 */
function prepareAlignment(ref, hyp, options = {}, fn = 'prepareAlignmentInput') {
  const prepared = prepareDelimited(ref, hyp, options, fn);
  const { backtraceNodeSet, unambiguousMatches } = optimalPairs(prepared.refDelimited, prepared.hypDelimited);
  return { input: searchInput(prepared, backtraceNodeSet, unambiguousMatches), ...prepared };
}

/**
 * The argument object of sorvikBeamSearch for two plain texts.
 * @param {string} ref
 * @param {string} hyp
 * @param {{ charType?: (char: string) => number }} [options]
 */
function prepareAlignmentInput(ref, hyp, options) {
  checkWellFormed('prepareAlignmentInput', 'ref', ref);
  checkWellFormed('prepareAlignmentInput', 'hyp', hyp);
  const checked = checkOptions('prepareAlignmentInput', options, ['charType']);
  return prepareAlignment(ref, hyp, checked, 'prepareAlignmentInput').input;
}

module.exports = {
  MAX_ALIGNED_UNITS,
  prepareAlignmentInput,
  prepareAlignment,
  prepareDelimited,
  searchInput,
  pairsOf,
};
