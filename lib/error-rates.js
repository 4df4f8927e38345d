'use strict';

// Word and character error rates of a hypothesis against a reference, of one
// pair or of a corpus: (S + D + I) / N, with N the length of the reference,
// counted on one optimal unit-cost alignment of the two word sequences and of
// the two character sequences, in native code (time about d n / 64 for
// distance d, memory linear in the lengths). Ties between optimal alignments
// are broken as the walk back over the Levenshtein backtrace codes breaks
// them: MATCH, then SUBSTITUTE, then DELETE, then INSERT.

const tools = require('./load-tools');
const { checkOptions, checkBoolean, checkChoice, checkWellFormed, typeError, rangeError } = require('./arguments');
const { readNormalization, wellFormed } = require('./text-normalization');
const { internAll, codePointsOf, graphemesOf } = require('./token-ids');
const { readTokenizer } = require('./word-tokens');
const { OwnArray } = require('./own-array');

const OPTIONS = ['normalize', 'characters', 'alignment', 'tokenizer', 'locale'];
const CHUNK_TYPES = ['equal', 'substitute', 'delete', 'insert'];
const INSERT_STEP = 3;
const DELETE_STEP = 2;
const WORD = /[^\p{White_Space}]+/gu;
const HAS_WHITE_SPACE = /\p{White_Space}/u;

// The native calls write their counts here; every call is synchronous and
// the counts are read before the next one.
const counts = new Float64Array(12);

/**
 * The rate of edit counts { substitutions, deletions, insertions,
 * referenceLength }: (S + D + I) / referenceLength. An empty reference has no
 * length to divide by: the rate is then 0 when there is no edit (the
 * hypothesis is empty too) and Infinity when there is (every hypothesis unit
 * is an insertion).
 */
function withRate(levelCounts) {
  const errors = levelCounts.substitutions + levelCounts.deletions + levelCounts.insertions;
  let rate;
  if (levelCounts.referenceLength > 0) rate = errors / levelCounts.referenceLength;
  else rate = errors === 0 ? 0 : Infinity;
  return { rate, ...levelCounts };
}

/**
 * values[k], a count, as a small integer where it is one: a Float64Array
 * gives each element as a boxed double, and objects of counts holding boxes
 * take twice the memory (and the collector's time) of objects holding small
 * integers; once any such object holds a box, the others built alike do too.
 */
function countAt(values, k) {
  const value = values[k];
  const small = value | 0;
  return small === value ? small : value;
}

function levelAt(offset) {
  const hits = countAt(counts, offset);
  const substitutions = countAt(counts, offset + 1);
  const deletions = countAt(counts, offset + 2);
  const insertions = countAt(counts, offset + 3);
  const referenceLength = countAt(counts, offset + 4);
  const errors = substitutions + deletions + insertions;
  const rate = referenceLength > 0 ? errors / referenceLength : errors === 0 ? 0 : Infinity;
  return { rate, substitutions, deletions, insertions, referenceLength, hits, hypothesisLength: countAt(counts, offset + 5) };
}

/**
 * Match error rate, word information preserved and lost of word counts:
 * MER = (S + D + I) / (H + S + D + I), WIP = (H / N1) (H / N2) with N1 = H + S + D
 * the reference and N2 = H + S + I the hypothesis length, WIL = 1 - WIP. Two
 * empty texts lose nothing (MER 0, WIP 1); one empty text keeps nothing.
 */
function informationMeasures(words) {
  const edits = words.substitutions + words.deletions + words.insertions;
  const mer = edits === 0 ? 0 : edits / (words.hits + edits);
  let wip;
  if (words.referenceLength === 0 && words.hypothesisLength === 0) wip = 1;
  else if (words.referenceLength === 0 || words.hypothesisLength === 0) wip = 0;
  else wip = (words.hits / words.referenceLength) * (words.hits / words.hypothesisLength);
  return { mer, wil: 1 - wip, wip };
}

/** The counts of several results of one level added up, with their rate. */
function sumLevel(levels) {
  let substitutions = 0;
  let deletions = 0;
  let insertions = 0;
  let referenceLength = 0;
  let hits = 0;
  let hypothesisLength = 0;
  // the fields named one by one: a loop over their names costs a corpus a
  // tenth of its time
  for (const level of levels) {
    substitutions += level.substitutions;
    deletions += level.deletions;
    insertions += level.insertions;
    referenceLength += level.referenceLength;
    hits += level.hits;
    hypothesisLength += level.hypothesisLength;
  }
  return withRate({ substitutions, deletions, insertions, referenceLength, hits, hypothesisLength });
}

function readOptions(fn, options) {
  const checked = checkOptions(fn, options, OPTIONS);
  const { applied, normalize } = readNormalization(fn, checked.normalize);
  const characters =
    checked.characters === undefined
      ? 'codePoints'
      : checkChoice(fn, 'options.characters', checked.characters, ['codePoints', 'graphemes']);
  const alignment = checked.alignment === undefined ? false : checkBoolean(fn, 'options.alignment', checked.alignment);
  const tokenize = readTokenizer(fn, checked.tokenizer, checked.locale);
  return { applied, normalize, graphemes: characters === 'graphemes', alignment, tokenize };
}

/** A string, or a copy of an array of strings (each element read once). */
function checkText(fn, name, value) {
  if (typeof value === 'string') return checkWellFormed(fn, name, value);
  if (!Array.isArray(value)) throw typeError(fn, name, 'a string or an array of strings', value);
  const tokens = new OwnArray();
  for (let k = 0; k < value.length; k += 1) {
    const token = value[k];
    if (typeof token !== 'string') throw typeError(fn, `${name}[${k}]`, 'a string', token);
    tokens.set(k, checkWellFormed(fn, `${name}[${k}]`, token));
  }
  return tokens.done();
}

/**
 * A text or token array after normalisation: `text`, a string whose White_Space
 * separated words are the words (null for tokens that hold white space
 * themselves), and `words` when they are already split.
 */
function normalizedText(text, settings) {
  if (typeof text === 'string') {
    return { text: settings.normalize === null ? text : settings.normalize(wellFormed(text)), words: null };
  }
  const words = new OwnArray();
  let count = 0;
  let joined = '';
  let splittable = true;
  for (let k = 0; k < text.length; k += 1) {
    const token = text[k];
    const word = settings.normalize === null ? wellFormed(token) : settings.normalize(wellFormed(token));
    if (word.length === 0) continue;
    if (splittable && HAS_WHITE_SPACE.test(word)) splittable = false;
    joined = count === 0 ? word : `${joined} ${word}`;
    words.set(count, word);
    count += 1;
  }
  return { text: splittable ? joined : null, words: words.done() };
}

function wordsOf(normalized) {
  return normalized.words !== null ? normalized.words : wellFormed(normalized.text).match(WORD) || [];
}

function chunksOf(steps) {
  const chunks = new OwnArray();
  let count = 0;
  let refPosition = 0;
  let hypPosition = 0;
  let k = 0;
  while (k < steps.length) {
    const step = steps[k];
    const refStart = refPosition;
    const hypStart = hypPosition;
    for (; k < steps.length && steps[k] === step; k += 1) {
      if (step !== INSERT_STEP) refPosition += 1;
      if (step !== DELETE_STEP) hypPosition += 1;
    }
    chunks.set(count, { type: CHUNK_TYPES[step], refStart, refEnd: refPosition, hypStart, hypEnd: hypPosition });
    count += 1;
  }
  return chunks.done();
}

/**
 * Scores one checked pair; the result's counts come from `counts`. Texts go
 * to native code as strings, split there, unless a token holds white space
 * or the characters are grapheme clusters: then words and characters are
 * interned to ids here.
 */
function scorePair(ref, hyp, settings) {
  const refText = normalizedText(ref, settings);
  const hypText = normalizedText(hyp, settings);
  let steps;
  if (!settings.graphemes && settings.tokenize === null && refText.text !== null && hypText.text !== null) {
    steps = tools.scoreTexts(refText.text, hypText.text, counts, settings.alignment);
  } else {
    const refWords = wordsOf(refText);
    const hypWords = wordsOf(hypText);
    const wordIds = new Map();
    // the segmenter's words count for the word rate; the characters stay
    // those of the white-space words
    const scoredWords = (words) => (settings.tokenize === null ? words : words.flatMap(settings.tokenize));
    const refWordIds = internAll(scoredWords(refWords), wordIds);
    const hypWordIds = internAll(scoredWords(hypWords), wordIds);
    let refCharacters;
    let hypCharacters;
    if (settings.graphemes) {
      const clusterIds = new Map();
      refCharacters = internAll(graphemesOf(refWords.join(' ')), clusterIds);
      hypCharacters = internAll(graphemesOf(hypWords.join(' ')), clusterIds);
    } else {
      refCharacters = codePointsOf(wellFormed(refWords.join(' ')));
      hypCharacters = codePointsOf(wellFormed(hypWords.join(' ')));
    }
    steps = tools.scoreTokenIds(refWordIds, hypWordIds, refCharacters, hypCharacters, counts, settings.alignment);
  }
  const wer = levelAt(0);
  const cer = levelAt(6);
  const { mer, wil, wip } = informationMeasures(wer);
  const result = { wer, cer, mer, wil, wip, normalization: settings.applied };
  if (settings.alignment) result.alignment = chunksOf(steps);
  return result;
}

/**
 * Error rates of one pair: the word error rate over the white-space separated
 * words (or the given tokens), and the character error rate over the
 * characters of the words joined by single spaces (so runs of white space,
 * and white space at either end, count as one space or none).
 * @param {string | string[]} ref
 * @param {string | string[]} hyp
 * @param {{ normalize?: object, characters?: 'codePoints' | 'graphemes', alignment?: boolean,
 *   tokenizer?: 'whitespace' | 'segmenter', locale?: string }} [options] tokenizer 'segmenter': the
 *   words are those of Intl.Segmenter's word segmentation for the locale
 */
function errorRates(ref, hyp, options) {
  const fn = 'errorRates';
  const refText = checkText(fn, 'ref', ref);
  const hypText = checkText(fn, 'hyp', hyp);
  return scorePair(refText, hypText, readOptions(fn, options));
}

/**
 * Error rates of a corpus of parallel pairs: every pair's result, and totals
 * from the summed counts (not an average of the pairs' rates).
 * @param {(string | string[])[]} refs
 * @param {(string | string[])[]} hyps
 * @param {object} [options] as for errorRates
 */
function corpusErrorRates(refs, hyps, options) {
  return scoreCorpus(refs, hyps, options, 0);
}

/**
 * corpusErrorRates of pairs that stand at index `first` of a larger corpus
 * and are named so in errors: a pool's workers score a corpus in pieces.
 */
function scoreCorpus(refs, hyps, options, first) {
  const fn = 'corpusErrorRates';
  if (!Array.isArray(refs)) throw typeError(fn, 'refs', 'an array', refs);
  if (!Array.isArray(hyps)) throw typeError(fn, 'hyps', 'an array', hyps);
  if (hyps.length !== refs.length) {
    throw rangeError(fn, 'hyps', `an array of the length of refs (${refs.length})`, hyps);
  }
  const settings = readOptions(fn, options);
  // The pairs counted are those of the lengths checked above: an option's
  // function that changes the arrays meanwhile makes a missing pair an
  // error naming it, not a hole. The results are kept apart from the
  // program's prototypes (an index setter there must not take them).
  const count = refs.length;
  const pairs = new OwnArray();
  const wers = new OwnArray();
  const cers = new OwnArray();
  for (let k = 0; k < count; k += 1) {
    const at = first + k;
    const pair = scorePair(checkText(fn, `refs[${at}]`, refs[k]), checkText(fn, `hyps[${at}]`, hyps[k]), settings);
    pairs.set(k, pair);
    wers.set(k, pair.wer);
    cers.set(k, pair.cer);
  }
  return corpusResult(wers.done(), cers.done(), settings.applied, pairs.done());
}

/**
 * A corpus's result from the word and character levels of its parts (pairs,
 * or pieces of pairs), summed, with the measures of the summed word level.
 */
function corpusResult(wers, cers, normalization, pairs) {
  const wer = sumLevel(wers);
  const cer = sumLevel(cers);
  const { mer, wil, wip } = informationMeasures(wer);
  return { wer, cer, mer, wil, wip, normalization, pairs };
}

module.exports = { errorRates, corpusErrorRates, scoreCorpus, countAt, withRate, sumLevel, informationMeasures, corpusResult };
