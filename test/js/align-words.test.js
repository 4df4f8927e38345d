'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const { splitWords } = require('../../lib/words');
const { defaultCharType } = require('../../lib/char-types');

test('splitWords splits on Unicode white space and counts offsets in code points', () => {
  const cases = [
    { text: '', words: [] },
    { text: ' \t\n ', words: [] },
    { text: 'the cat', words: [['the', 0, 3], ['cat', 4, 7]] },
    // leading, trailing and repeated white space of several kinds: no-break
    // space, ideographic space, line separator
    { text: '\u00A0a\u3000\u3000bc\u2028', words: [['a', 1, 2], ['bc', 4, 6]] },
    // "𝔸" is two UTF-16 units but one code point; "e\u0301" is two code points
    { text: '𝔸𝔹 e\u0301 x', words: [['𝔸𝔹', 0, 2], ['e\u0301', 3, 5], ['x', 6, 7]] },
    // the byte-order mark and zero-width space are no white space
    { text: 'a\uFEFFb\u200Bc', words: [['a\uFEFFb\u200Bc', 0, 5]] },
    { text: 'Привет, мир', words: [['Привет,', 0, 7], ['мир', 8, 11]] },
  ];
  for (const { text, words } of cases) {
    const split = splitWords(text);
    assert.deepEqual(
      split.words.map((word) => [word.text, word.start, word.end]),
      words,
      JSON.stringify(text),
    );
    assert.deepEqual(split.words.map((word) => word.index), words.map((_, index) => index));
    for (const word of split.words) {
      assert.equal(split.codePoints.slice(word.start, word.end).join(''), word.text);
    }
  }
  assert.throws(() => splitWords(undefined), TypeError);
});

test('defaultCharType sorts characters into vowels, letters, digits and the rest', () => {
  const cases = [
    [['a', 'E', 'i', 'O', 'u', 'y', 'Y', 'é', 'À', 'ÿ', 'ő'], 1],
    [['b', 'Z', 'ç', 'ß', 'æ', 'ж', 'Ж', 'α', '中', 'ا', '𝔸'], 2],
    [['0', '9', '٣', '७'], 3],
    [[',', '-', '<', '>', ' ', '€', '😀', '\u0301'], 4],
  ];
  for (const [chars, type] of cases) {
    for (const char of chars) assert.equal(defaultCharType(char), type, `type of ${JSON.stringify(char)}`);
  }
});
