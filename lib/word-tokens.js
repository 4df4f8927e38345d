'use strict';

// The words of a text for the word error rate: its Unicode White_Space
// separated runs (the default), or the segments of Intl.Segmenter's word
// segmentation for a locale, for scripts written without spaces (Chinese,
// Japanese, Thai). Segments that are only white space or punctuation are no
// words. Linear in the text.

const { checkChoice, checkString, rangeError } = require('./arguments');

const WORD = /[^\p{White_Space}]+/gu;
const NOT_A_WORD = /^[\p{White_Space}\p{P}]*$/u;
const TOKENIZERS = ['whitespace', 'segmenter'];

/**
 * Reads the tokenizer and locale options of `fn`: null for white space,
 * otherwise a function of one text that returns its words.
 */
function readTokenizer(fn, tokenizer, locale) {
  const kind = tokenizer === undefined ? 'whitespace' : checkChoice(fn, 'options.tokenizer', tokenizer, TOKENIZERS);
  if (kind === 'whitespace') {
    if (locale !== undefined) throw new TypeError(`${fn}: options.locale goes with options.tokenizer 'segmenter'`);
    return null;
  }
  if (locale !== undefined) checkString(fn, 'options.locale', locale);
  let segmenter;
  try {
    segmenter = new Intl.Segmenter(locale, { granularity: 'word' });
  } catch (error) {
    throw rangeError(fn, 'options.locale', 'a BCP 47 language tag', locale);
  }
  return (text) => {
    const words = [];
    // one run of non-space text at a time: the segmenter's cost stays linear
    for (const run of text.match(WORD) || []) {
      for (const { segment } of segmenter.segment(run)) {
        if (!NOT_A_WORD.test(segment)) words.push(segment);
      }
    }
    return words;
  };
}

/** The White_Space separated words of a text. */
function whitespaceWords(text) {
  return text.match(WORD) || [];
}

module.exports = { readTokenizer, whitespaceWords, TOKENIZERS };
