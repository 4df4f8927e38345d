'use strict';

// Builds the delimited form of a split text: every word becomes "<" + word +
// ">", concatenated without separators. Alongside it, one entry per position
// of the delimited text: its character type, the code-point offset of its
// character in the original text (-1 for the delimiters) and the number of
// the word it belongs to (-1 for the delimiters).

const { DELIMITER_TYPE } = require('./char-types');
const { OwnArray } = require('./own-array');

const OPEN = '<';
const CLOSE = '>';

// A "<" or ">" that belongs to a word must not read as a segment mark in the
// beam search, so it is stood in for by a character that no word can hold:
// words are split on white space, so none contains a tab or a line feed.
// Every other character stands for itself, so the stand-ins can never equal
// a character of either text, and two characters are equal in the delimited
// texts exactly when they are equal in the words. The index map still points
// at the original character, and its type is the one the classifier gives
// the original.
const STAND_IN = new Map([
  [OPEN, '\t'],
  [CLOSE, '\n'],
]);

/**
 * @param {{ codePoints: string[], words: { start: number, end: number }[] }} split from splitWords
 * @param {(char: string) => number} classify type of a word character, a 32-bit integer (checked by the caller)
 * @returns {{ text: string, length: number, charTypes: number[], indexMap: number[], wordOfPosition: number[] }}
 */
function buildDelimitedText(split, classify) {
  // Filled by index as arrays of their own (see own-array.js), so that an
  // index setter on the program's prototypes cannot take an entry.
  let text = '';
  let length = 0;
  const charTypes = new OwnArray();
  const indexMap = new OwnArray();
  const wordOfPosition = new OwnArray();
  const append = (char, type, offset, wordIndex) => {
    text += char;
    charTypes.set(length, type);
    indexMap.set(length, offset);
    wordOfPosition.set(length, wordIndex);
    length += 1;
  };
  const { words, codePoints } = split;
  for (let wordIndex = 0; wordIndex < words.length; wordIndex += 1) {
    const word = words[wordIndex];
    append(OPEN, DELIMITER_TYPE, -1, -1);
    for (let offset = word.start; offset < word.end; offset += 1) {
      const char = codePoints[offset];
      append(STAND_IN.get(char) || char, classify(char), offset, wordIndex);
    }
    append(CLOSE, DELIMITER_TYPE, -1, -1);
  }
  return {
    text,
    length,
    charTypes: charTypes.done(),
    indexMap: indexMap.done(),
    wordOfPosition: wordOfPosition.done(),
  };
}

module.exports = { buildDelimitedText, OPEN, CLOSE };
