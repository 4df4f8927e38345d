'use strict';

// Splits a text into words on Unicode white space. Every offset counts code
// points of the original text, the unit in which the beam search indexes its
// texts, so that a character outside the Basic Multilingual Plane is one
// position and not two UTF-16 units.

const { OwnArray } = require('./own-array');

const WHITE_SPACE = /^\p{White_Space}$/u;

/**
 * @param {string} text
 * @returns {{ codePoints: string[], words: { index: number, text: string, start: number, end: number }[] }}
 *   `codePoints` holds the text one code point per item; each word has its
 *   number in the text, its text, and its first and one-past-last code-point
 *   offsets.
 */
function splitWords(text) {
  if (typeof text !== 'string') {
    throw new TypeError(`expected a string, got ${text === null ? 'null' : typeof text}`);
  }
  const codePoints = Array.from(text);
  // Filled as an array of its own (own-array.js): an index setter on the
  // program's prototypes cannot take a word.
  const words = new OwnArray();
  let count = 0;
  let start = -1;
  for (let position = 0; position <= codePoints.length; position += 1) {
    const isSpace = position === codePoints.length || WHITE_SPACE.test(codePoints[position]);
    if (isSpace && start >= 0) {
      words.set(count, {
        index: count,
        text: codePoints.slice(start, position).join(''),
        start,
        end: position,
      });
      count += 1;
      start = -1;
    } else if (!isSpace && start < 0) {
      start = position;
    }
  }
  return { codePoints, words: words.done() };
}

module.exports = { splitWords };
