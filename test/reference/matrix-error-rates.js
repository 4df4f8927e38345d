'use strict';

// The error rates as the package first computed them, kept for comparison
// only (benchmarks and the randomized identity tests): the full Levenshtein
// score and backtrace matrices built as JavaScript arrays, walked back from
// the end. O(n m) time and memory; texts of at most 2000 code points.

const binding = require('../../lib/load-binding');
const { splitWords } = require('../../lib/words');
// The longest text the former implementation scored: its matrices are full.
const MAX_DELIMITED_LENGTH = 2000;
const { operationsOf, MATCH_BIT, SUBSTITUTE_BIT, DELETE_BIT, INSERT_BIT } = require('./optimal-paths');

/**
 * Counts the edits of one optimal alignment by walking the backtrace codes
 * from [n][m] to [0][0]. Where a cell's code names several operations, the
 * walk takes them in the order MATCH, SUBSTITUTE, DELETE, INSERT: the total
 * S + D + I is the same for every optimal alignment, only its split between
 * the three counts depends on this order.
 */
function countEdits(ref, hyp) {
  const { backtraceMatrix } = binding.computeLevenshteinDistanceMatrix(ref, hyp, true);
  const counts = { substitutions: 0, deletions: 0, insertions: 0 };
  let i = backtraceMatrix.length - 1;
  let j = backtraceMatrix[0].length - 1;
  while (i > 0 || j > 0) {
    const operations = operationsOf(backtraceMatrix[i][j]);
    if (operations & MATCH_BIT) {
      i -= 1;
      j -= 1;
    } else if (operations & SUBSTITUTE_BIT) {
      counts.substitutions += 1;
      i -= 1;
      j -= 1;
    } else if (operations & DELETE_BIT) {
      counts.deletions += 1;
      j -= 1;
    } else if (operations & INSERT_BIT) {
      counts.insertions += 1;
      i -= 1;
    }
  }
  return counts;
}

/**
 * The rate of edit counts { substitutions, deletions, insertions,
 * referenceLength }: (S + D + I) / referenceLength. An empty reference has no
 * length to divide by: the rate is then 0 when there is no edit (the
 * hypothesis is empty too) and Infinity when there is (every hypothesis unit
 * is an insertion).
 */
function withRate(counts) {
  const errors = counts.substitutions + counts.deletions + counts.insertions;
  let rate;
  if (counts.referenceLength > 0) rate = errors / counts.referenceLength;
  else rate = errors === 0 ? 0 : Infinity;
  return { rate, ...counts };
}

function rateOf(ref, hyp) {
  return withRate({ ...countEdits(ref, hyp), referenceLength: ref.length });
}

function checkLength(side, length) {
  if (length > MAX_DELIMITED_LENGTH) {
    throw new RangeError(
      `the ${side} text is too long for error rates: ${length} code points, the limit is ${MAX_DELIMITED_LENGTH}; ` +
        'split long documents, for example line by line, and add up the counts',
    );
  }
}

/**
 * Word error rate over the white-space separated words, and character error
 * rate over the code points of the words joined by single spaces (so runs of
 * white space, and white space at either end, count as one space or none).
 * @param {string} ref
 * @param {string} hyp
 */
function errorRates(ref, hyp) {
  const refWords = splitWords(ref).words.map((word) => word.text);
  const hypWords = splitWords(hyp).words.map((word) => word.text);
  const refChars = Array.from(refWords.join(' '));
  const hypChars = Array.from(hypWords.join(' '));
  checkLength('reference', refChars.length);
  checkLength('hypothesis', hypChars.length);
  return { wer: rateOf(refWords, hypWords), cer: rateOf(refChars, hypChars) };
}

module.exports = { errorRates, withRate };
