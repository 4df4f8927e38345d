'use strict';

// Builds the delimited form of a split text: every word becomes "<" + word +
// ">", concatenated without separators. Alongside it, one entry per position
// of the delimited text: its character type, the code-point offset of its
// character in the original text (-1 for the delimiters) and the number of
// the word it belongs to (-1 for the delimiters).

const { DELIMITER_TYPE } = require('./char-types');

const OPEN = '<';
const CLOSE = '>';

// A "<" or ">" that belongs to a word must not read as a segment mark in the
// beam search, so it is stood in for by a Unicode noncharacter (code points
// reserved for internal use, never meant to appear in interchanged text). The
// index map still points at the original character, and its type is the one
// the classifier gives the original.
const STAND_IN = new Map([
  [OPEN, '\uFDD0'],
  [CLOSE, '\uFDD1'],
]);

/**
 * @param {{ codePoints: string[], words: { start: number, end: number }[] }} split from splitWords
 * @param {(char: string) => number} classify type of a word character
 * @returns {{ text: string, length: number, charTypes: number[], indexMap: number[], wordOfPosition: number[] }}
 */
function buildDelimitedText(split, classify) {
  const pieces = [];
  const charTypes = [];
  const indexMap = [];
  const wordOfPosition = [];
  const pushDelimiter = (char) => {
    pieces.push(char);
    charTypes.push(DELIMITER_TYPE);
    indexMap.push(-1);
    wordOfPosition.push(-1);
  };
  for (const [wordIndex, word] of split.words.entries()) {
    pushDelimiter(OPEN);
    for (let offset = word.start; offset < word.end; offset += 1) {
      const char = split.codePoints[offset];
      pieces.push(STAND_IN.get(char) || char);
      charTypes.push(checkedType(classify(char), char));
      indexMap.push(offset);
      wordOfPosition.push(wordIndex);
    }
    pushDelimiter(CLOSE);
  }
  return { text: pieces.join(''), length: pieces.length, charTypes, indexMap, wordOfPosition };
}

function checkedType(type, char) {
  if (!Number.isInteger(type) || type < -2147483648 || type > 2147483647) {
    throw new TypeError(
      `the character classifier must return a 32-bit integer; for ${JSON.stringify(char)} it returned ${String(type)}`,
    );
  }
  return type;
}

module.exports = { buildDelimitedText, OPEN, CLOSE };
