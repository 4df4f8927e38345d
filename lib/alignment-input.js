'use strict';

// Prepares the argument object of sorvikBeamSearch from two plain texts.

const binding = require('./load-binding');
const { splitWords } = require('./words');
const { defaultCharType } = require('./char-types');
const { buildDelimitedText, CLOSE } = require('./delimited-text');
const { markOptimalCells, markUnavoidableCells, operationsOf, MATCH_BIT } = require('./optimal-paths');
const { checkWellFormed, checkFunction, checkOptions, typeError } = require('./arguments');

// The distance matrix behind the backtrace nodes has (hyp + 1) x (ref + 1)
// cells for the delimited lengths, held twice (scores and codes) as
// JavaScript arrays. At 2000 code points a side that is about 4 million
// cells, some 70 MB and under two seconds; a longer text is refused instead
// of risking the heap limit. Long documents are aligned line by line.
const MAX_DELIMITED_LENGTH = 2000;

/** A text argument: a string of well-formed UTF-16. */
function checkText(fn, name, value) {
  return checkWellFormed(fn, name, value);
}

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

function checkLength(side, delimited) {
  if (delimited.length > MAX_DELIMITED_LENGTH) {
    throw new RangeError(
      `the ${side} text is too long to align: its delimited form has ${delimited.length} code points ` +
        `(each word plus 2), the limit is ${MAX_DELIMITED_LENGTH}; split long documents, for example line by line`,
    );
  }
}

/**
 * Backtrace nodes and unambiguous matches of two delimited texts, as
 * [hypothesis index, reference index] pairs.
 */
function optimalPairs(refDelimited, hypDelimited) {
  const { backtraceMatrix } = binding.computeSorvikDistanceMatrix(refDelimited.text, hypDelimited.text, true);
  const onPath = markOptimalCells(backtraceMatrix);
  const unavoidable = markUnavoidableCells(backtraceMatrix, onPath);
  const hypChars = Array.from(hypDelimited.text);
  const refChars = Array.from(refDelimited.text);
  const columns = refChars.length + 1;
  const backtraceNodeSet = [];
  const unambiguousMatches = [];
  for (let i = 0; i <= hypChars.length; i += 1) {
    for (let j = 0; j < columns; j += 1) {
      const cell = i * columns + j;
      if (!onPath[cell]) continue;
      backtraceNodeSet.push([i - 1, j - 1]);
      if (
        unavoidable[cell] &&
        i > 0 &&
        j > 0 &&
        hypChars[i - 1] === CLOSE &&
        refChars[j - 1] === CLOSE &&
        operationsOf(backtraceMatrix[i][j]) === MATCH_BIT
      ) {
        unambiguousMatches.push([i - 1, j - 1]);
      }
    }
  }
  return { backtraceNodeSet, unambiguousMatches };
}

/**
 * Everything align needs: the beam-search input and, per side, the split
 * text and its delimited form. `options` is the checked copy of the caller's
 * options (from checkOptions); `fn` names the public function in errors.
 */
function prepareAlignment(ref, hyp, options = {}, fn = 'prepareAlignmentInput') {
  checkText(fn, 'ref', ref);
  checkText(fn, 'hyp', hyp);
  const charType = classifierOf(fn, options);
  const refSplit = splitWords(ref);
  const hypSplit = splitWords(hyp);
  const refDelimited = buildDelimitedText(refSplit, charType);
  const hypDelimited = buildDelimitedText(hypSplit, charType);
  checkLength('reference', refDelimited);
  checkLength('hypothesis', hypDelimited);
  const { backtraceNodeSet, unambiguousMatches } = optimalPairs(refDelimited, hypDelimited);
  const input = {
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
  return { input, refSplit, hypSplit, refDelimited, hypDelimited };
}

/**
 * The argument object of sorvikBeamSearch for two plain texts.
 * @param {string} ref
 * @param {string} hyp
 * @param {{ charType?: (char: string) => number }} [options]
 */
function prepareAlignmentInput(ref, hyp, options) {
  checkText('prepareAlignmentInput', 'ref', ref);
  checkText('prepareAlignmentInput', 'hyp', hyp);
  const checked = checkOptions('prepareAlignmentInput', options, ['charType']);
  return prepareAlignment(ref, hyp, checked, 'prepareAlignmentInput').input;
}

module.exports = { prepareAlignmentInput, prepareAlignment, checkText, MAX_DELIMITED_LENGTH };
