'use strict';

// Two systems scored on the same references and compared: each system's
// corpus figures with a bootstrap interval of its word error rate, the
// difference of their word error rates with its paired-bootstrap interval
// and the share of resamples in which the second is better, and the sign
// test over utterances. Cost: the scoring of both systems plus
// resamples x utterances draws.

const { checkOptions, checkInteger, checkWellFormed, typeError, rangeError } = require('./arguments');
const { readScoring, normalizedText, scoreUtterance } = require('./utterance-score');
const { SummaryRow } = require('./score-summary');
const { bootstrap, signTest, matchedPairsTest } = require('./bootstrap');

const OPTIONS = ['normalize', 'tokenizer', 'locale', 'characters', 'bootstrap', 'seed'];
const DEFAULT_RESAMPLES = 1000;
const DEFAULT_SEED = 1;
const MAX_RESAMPLES = 1000000;
const LEVEL = 0.95;

/**
 * The comparison of two systems from each utterance's reference words and
 * word errors, and each system's summary record.
 * @param {{ words: ArrayLike<number>, errors: [ArrayLike<number>, ArrayLike<number>], records: object[],
 *   resamples: number, seed: number }} data
 */
function comparison({ words, errors, records, resamples, seed }) {
  const systems = records.map((record) => ({ ...record }));
  const result = { systems, difference: { wer: systems[1].wer.rate - systems[0].wer.rate } };
  if (resamples > 0 && words.length > 0) {
    const figures = bootstrap({ words, errors }, { resamples, seed, level: LEVEL });
    figures.systems.forEach((interval, k) => {
      systems[k].werInterval = { level: LEVEL, ...interval, resamples, seed };
    });
    Object.assign(result.difference, { level: LEVEL, ...figures.difference, resamples, seed });
  }
  result.signTest = signTest(errors[0], errors[1]);
  result.matchedPairs = matchedPairsTest(errors[0], errors[1]);
  return result;
}

function checkTexts(fn, name, values, length) {
  if (!Array.isArray(values)) throw typeError(fn, name, 'an array of strings', values);
  if (length !== undefined && values.length !== length) throw rangeError(fn, name, `an array of the length of refs (${length})`, values);
  return values.map((value, k) => checkWellFormed(fn, `${name}[${k}]`, value));
}

/**
 * Scores two systems' hypotheses against the same references and compares them.
 * @param {string[]} refs
 * @param {string[]} hypsA the first system, parallel to refs
 * @param {string[]} hypsB the second system
 * @param {{ normalize?, tokenizer?, locale?, characters?, bootstrap?: number, seed?: number }} [options]
 *   bootstrap: resamples (default 1000, 0 for none); seed: a 32-bit unsigned integer (default 1)
 */
function compareSystems(refs, hypsA, hypsB, options) {
  const fn = 'compareSystems';
  const checked = checkOptions(fn, options, OPTIONS);
  const { bootstrap: resamplesOption, seed: seedOption, ...scoringOptions } = checked;
  const scoring = readScoring(fn, scoringOptions);
  const resamples = resamplesOption === undefined ? DEFAULT_RESAMPLES : checkInteger(fn, 'options.bootstrap', resamplesOption, 0, MAX_RESAMPLES);
  const seed = seedOption === undefined ? DEFAULT_SEED : checkInteger(fn, 'options.seed', seedOption, 0, 4294967295);
  const references = checkTexts(fn, 'refs', refs);
  const systemsHyps = [checkTexts(fn, 'hypsA', hypsA, references.length), checkTexts(fn, 'hypsB', hypsB, references.length)];
  const words = new Float64Array(references.length);
  const errors = [new Float64Array(references.length), new Float64Array(references.length)];
  const rows = [new SummaryRow(), new SummaryRow()];
  references.forEach((refText, k) => {
    const ref = normalizedText(refText, scoring);
    for (let s = 0; s < 2; s += 1) {
      const score = scoreUtterance(ref, normalizedText(systemsHyps[s][k], scoring), scoring);
      rows[s].add(score);
      words[k] = score.words.referenceLength;
      errors[s][k] = score.words.substitutions + score.words.deletions + score.words.insertions;
    }
  });
  const result = comparison({ words, errors, records: rows.map((row) => row.record()), resamples, seed });
  result.normalization = scoring.applied;
  return result;
}

module.exports = { compareSystems, comparison };
