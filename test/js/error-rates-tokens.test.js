'use strict';

// The word tokeniser option of errorRates (white space or Intl.Segmenter
// words) and grapheme clusters found piece by piece.

const test = require('node:test');
const assert = require('node:assert/strict');

const { errorRates, corpusErrorRates } = require('../..');
const { graphemesOf } = require('../../lib/token-ids');

test('the segmenter tokeniser scores words of scripts without spaces and drops space and punctuation segments', () => {
  const cases = [
    { ref: '私は東京に住んでいます。', hyp: '私は京都に住んでいます', locale: 'ja', wer: [1, 0, 0, 8] },
    { ref: 'สวัสดีครับ ผมชื่อสมชาย', hyp: 'สวัสดีค่ะ ผมชื่อสมชาย', locale: 'th', wer: [1, 0, 0, 5] },
    { ref: 'hello, world!', hyp: 'hello world', locale: 'en', wer: [0, 0, 0, 2] },
  ];
  for (const { ref, hyp, locale, wer } of cases) {
    const rates = errorRates(ref, hyp, { tokenizer: 'segmenter', locale });
    assert.deepEqual([rates.wer.substitutions, rates.wer.deletions, rates.wer.insertions, rates.wer.referenceLength], wer, ref);
    // the characters are those of the white-space words, whatever the tokeniser
    assert.deepEqual(rates.cer, errorRates(ref, hyp).cer, ref);
  }
  // white space is the default, and the same as naming it
  assert.deepEqual(errorRates('a b c', 'a c', { tokenizer: 'whitespace' }), errorRates('a b c', 'a c'));
  assert.equal(errorRates('私は東京', '私は京都').wer.referenceLength, 1);
  const corpus = corpusErrorRates(['私は東京'], ['私は京都'], { tokenizer: 'segmenter', locale: 'ja' });
  assert.equal(corpus.wer.referenceLength, 3);
});

test('the tokeniser options are checked', () => {
  assert.throws(() => errorRates('a', 'a', { tokenizer: 'spaces' }), /errorRates: options.tokenizer must be one of "whitespace", "segmenter", got the string "spaces"/);
  assert.throws(() => errorRates('a', 'a', { locale: 'ja' }), /options.locale goes with options.tokenizer 'segmenter'/);
  assert.throws(() => errorRates('a', 'a', { tokenizer: 'segmenter', locale: 'not a tag!' }), RangeError);
  assert.throws(() => errorRates('a', 'a', { tokenizer: 'segmenter', locale: 7 }), TypeError);
});

test('grapheme clusters found piece by piece equal those of the whole text, across spaces beside marks and prepends', () => {
  const segmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  const whole = (text) => Array.from(segmenter.segment(text), ({ segment }) => segment);
  // a space joins a mark or joiner after it and a Prepend before it
  const pieces = ['a', 'e\u0301', '\u0301', '\u0600', '\u200d', '👨‍👩‍👧', '🇫🇷', ' ', ' ', 'क्ष', '\r\n', '👍🏽', '\u0915\u094d'];
  let seed = 7;
  const random = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 2 ** 32;
  for (let round = 0; round < 200; round += 1) {
    let text = '';
    const length = Math.floor(random() * 3000);
    for (let k = 0; k < length; k += 1) text += pieces[Math.floor(random() * pieces.length)];
    assert.deepEqual(graphemesOf(text), whole(text), `round ${round}`);
  }
  // a long text of spaces next to marks only: no place to cut, still right
  const marks = ' \u0301'.repeat(2000);
  assert.deepEqual(graphemesOf(marks), whole(marks));
  assert.equal(errorRates(`a${marks}`, 'a', { characters: 'graphemes' }).cer.deletions, 2000);
});
