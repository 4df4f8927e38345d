'use strict';

// The score of one utterance for a test-set report: the word and character
// counts of errorRates and the words behind the word errors (each
// substitution's pair, each deleted and inserted word), read off its word
// alignment. Cost: that of errorRates plus one pass over the alignment.

const { errorRates } = require('./error-rates');
const { readNormalization, wellFormed } = require('./text-normalization');
const { readTokenizer, whitespaceWords } = require('./word-tokens');
const { checkOptions, checkChoice } = require('./arguments');

const SCORING_OPTIONS = ['normalize', 'tokenizer', 'locale', 'characters'];
const COUNT_KEYS = ['hits', 'substitutions', 'deletions', 'insertions', 'referenceLength', 'hypothesisLength'];

/**
 * Reads the scoring options of `fn` (normalize, tokenizer, locale,
 * characters, as errorRates takes them) once.
 * @returns {{ applied: object, normalize: Function|null, tokenize: Function|null,
 *   rateOptions: object }}
 */
function readScoring(fn, options) {
  const checked = checkOptions(fn, options, SCORING_OPTIONS);
  const { applied, normalize } = readNormalization(fn, checked.normalize);
  const tokenize = readTokenizer(fn, checked.tokenizer, checked.locale);
  const rateOptions = { alignment: true };
  if (checked.characters !== undefined) {
    rateOptions.characters = checkChoice(fn, 'options.characters', checked.characters, ['codePoints', 'graphemes']);
  }
  if (checked.tokenizer !== undefined) rateOptions.tokenizer = checked.tokenizer;
  if (checked.locale !== undefined) rateOptions.locale = checked.locale;
  return { applied, normalize, tokenize, rateOptions };
}

/** The text after the normalisation of the scoring settings. */
function normalizedText(text, scoring) {
  return scoring.normalize === null ? text : scoring.normalize(wellFormed(text));
}

function countsOf(level) {
  const out = {};
  for (const key of COUNT_KEYS) out[key] = level[key];
  return out;
}

/** The words the word rate of errorRates counts, for a normalised text. */
function scoredWords(text, scoring) {
  const words = whitespaceWords(wellFormed(text));
  return scoring.tokenize === null ? words : words.flatMap(scoring.tokenize);
}

/**
 * @param {string} ref already normalised (normalizedText)
 * @param {string} hyp already normalised
 * @param {ReturnType<typeof readScoring>} scoring
 * @returns {{ words: object, characters: object, substituted: [string, string][], deleted: string[], inserted: string[] }}
 */
function scoreUtterance(ref, hyp, scoring) {
  const rates = errorRates(ref, hyp, scoring.rateOptions);
  const refWords = scoredWords(ref, scoring);
  const hypWords = scoredWords(hyp, scoring);
  const substituted = [];
  const deleted = [];
  const inserted = [];
  for (const chunk of rates.alignment) {
    if (chunk.type === 'substitute') {
      for (let k = 0; k < chunk.refEnd - chunk.refStart; k += 1) {
        substituted.push([refWords[chunk.refStart + k], hypWords[chunk.hypStart + k]]);
      }
    } else if (chunk.type === 'delete') {
      for (let k = chunk.refStart; k < chunk.refEnd; k += 1) deleted.push(refWords[k]);
    } else if (chunk.type === 'insert') {
      for (let k = chunk.hypStart; k < chunk.hypEnd; k += 1) inserted.push(hypWords[k]);
    }
  }
  return { words: countsOf(rates.wer), characters: countsOf(rates.cer), substituted, deleted, inserted, rates };
}

module.exports = { readScoring, normalizedText, scoreUtterance, COUNT_KEYS };
