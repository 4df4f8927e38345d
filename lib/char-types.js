'use strict';

// The default character classifier of the word aligner. The beam search only
// asks whether a type is 0 (never substituted) and whether two types are
// equal (a substitution between equal types is cheaper).

// The word delimiters are typed, with a type of their own: reading one alone
// then costs 2 like a letter (3 off a backtrace node), so a segment that cuts
// a word short and leaves its rest to an insertion or wraps it round a
// deleted word pays for the delimiters it reads alone, where a whole word
// against a whole word matches its delimiters for 0. A delimiter against a
// letter substitutes for 3 (its type differs from every classifier type but
// this one).
const DELIMITER_TYPE = -2147483648;
const VOWEL_TYPE = 1;
const LETTER_TYPE = 2;
const DIGIT_TYPE = 3;
const OTHER_TYPE = 4;

const VOWELS = new Set(['a', 'e', 'i', 'o', 'u', 'y']);
const COMBINING_MARKS = /\p{M}/gu;
const LETTER = /^\p{L}$/u;
const DIGIT = /^\p{Nd}$/u;

/**
 * Type of one code point of a word: 1 for a, e, i, o, u and y in either
 * case once accents are stripped (so "É" and "ÿ" are vowels), 2 for every
 * other letter of any script, 3 for a decimal digit, 4 for anything else.
 * The word delimiters get type 0 from the caller, not from here.
 * @param {string} char one code point
 * @returns {number}
 */
function defaultCharType(char) {
  const base = char.normalize('NFD').replace(COMBINING_MARKS, '').toLowerCase();
  if (VOWELS.has(base)) return VOWEL_TYPE;
  if (LETTER.test(char)) return LETTER_TYPE;
  if (DIGIT.test(char)) return DIGIT_TYPE;
  return OTHER_TYPE;
}

module.exports = {
  defaultCharType,
  DELIMITER_TYPE,
  VOWEL_TYPE,
  LETTER_TYPE,
  DIGIT_TYPE,
  OTHER_TYPE,
};
