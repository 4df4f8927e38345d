'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const { align, prepareAlignmentInput, sorvikBeamSearch } = require('../../index');

const brief = (segments) =>
  segments.map((segment) => [
    segment.type,
    segment.refSpan ? segment.refSpan.text : '',
    segment.hypSpan ? segment.hypSpan.text : '',
  ]);

// Every non-space character of a text is covered by the spans of the
// segments, in order and exactly once (a split word shares itself out).
function coveredText(segments, side) {
  return segments.map((segment) => (segment[side] ? segment[side].text : '')).join('').replace(/\s/gu, '');
}

test('align gives the segments of the worked examples', () => {
  const cases = [
    {
      ref: 'the cat sat on the mat',
      hyp: 'the bat sat on mat',
      segments: [
        ['match', 'the', 'the'],
        ['substitution', 'cat', 'bat'],
        ['match', 'sat', 'sat'],
        ['match', 'on', 'on'],
        ['deletion', 'the', ''],
        ['match', 'mat', 'mat'],
      ],
    },
    {
      ref: 'hello world',
      hyp: 'hello there world',
      segments: [
        ['match', 'hello', 'hello'],
        ['insertion', '', 'there'],
        ['match', 'world', 'world'],
      ],
    },
    {
      // a split of one word into two: both reference words meet a part of
      // the one hypothesis word
      ref: 'thank you',
      hyp: 'thankyou',
      segments: [
        ['substitution', 'thank', 'thank'],
        ['substitution', 'you', 'you'],
      ],
    },
    {
      // a merge: one segment holds both hypothesis words
      ref: 'thankyou',
      hyp: 'thank you',
      segments: [['substitution', 'thankyou', 'thank you']],
    },
  ];
  for (const { ref, hyp, segments } of cases) {
    const result = align(ref, hyp);
    assert.deepEqual(brief(result), segments, `${ref} / ${hyp}`);
    assert.equal(coveredText(result, 'refSpan'), ref.replace(/\s/gu, ''));
    assert.equal(coveredText(result, 'hypSpan'), hyp.replace(/\s/gu, ''));
    for (const segment of result) assert.equal(segment.cost === 0, segment.type === 'match');
  }
  const split = align('thank you', 'thankyou');
  assert.deepEqual(split[0].hypWords, [{ index: 0, text: 'thankyou', start: 0, end: 8 }]);
  assert.deepEqual(split[1].hypWords, split[0].hypWords);
  assert.deepEqual(split.map((segment) => segment.refWords[0].text), ['thank', 'you']);
});

test('align gives the same segments as reading the beam search of prepareAlignmentInput', () => {
  const ref = 'the cat sat on the mat';
  const hyp = 'the bat sat on mat';
  const rows = sorvikBeamSearch(prepareAlignmentInput(ref, hyp), 100);
  const segments = align(ref, hyp);
  assert.equal(rows.length, segments.length);
  assert.deepEqual(segments.map((segment) => segment.cost), rows.map((row) => row[2]));
});

test('align with an empty text on either side', () => {
  assert.deepEqual(align('', ''), []);
  assert.deepEqual(align(' \n', '\t'), []);
  assert.deepEqual(brief(align('a bc', '')), [['deletion', 'a', ''], ['deletion', 'bc', '']]);
  assert.deepEqual(brief(align('', 'a bc')), [['insertion', '', 'a'], ['insertion', '', 'bc']]);
});

test('align handles accents, characters outside the BMP and other scripts, in code-point offsets', () => {
  const accents = align('héllo wörld', 'hello wörld');
  assert.deepEqual(brief(accents), [['substitution', 'héllo', 'hello'], ['match', 'wörld', 'wörld']]);
  // "𝔸" is two UTF-16 units: offsets after it are one less than string indices
  const outside = align('𝔸𝔹 cat', '𝔸𝔹 cut');
  assert.deepEqual(brief(outside), [['match', '𝔸𝔹', '𝔸𝔹'], ['substitution', 'cat', 'cut']]);
  assert.deepEqual(outside[1].refWords, [{ index: 1, text: 'cat', start: 3, end: 6 }]);
  assert.deepEqual(outside[1].hypSpan, { start: 3, end: 6, text: 'cut' });
  const cyrillic = align('мама мыла раму', 'мама мыло раму');
  assert.deepEqual(brief(cyrillic), [
    ['match', 'мама', 'мама'],
    ['substitution', 'мыла', 'мыло'],
    ['match', 'раму', 'раму'],
  ]);
  const chinese = align('我 爱 你', '我 你');
  assert.deepEqual(brief(chinese), [['match', '我', '我'], ['deletion', '爱', ''], ['match', '你', '你']]);
  // a "<" or ">" in a word is an ordinary character, not a segment mark
  assert.deepEqual(brief(align('a < b', 'a > b')), [['match', 'a', 'a'], ['substitution', '<', '>'], ['match', 'b', 'b']]);
});

test('align checks its options and takes texts of any length', () => {
  for (const beamSize of [0, -1, 1.5, '10', 2 ** 31]) {
    assert.throws(() => align('a', 'b', { beamSize }), { name: 'RangeError', message: /beamSize/ }, String(beamSize));
  }
  assert.deepEqual(brief(align('a b', 'a c', { beamSize: 1 })), [['match', 'a', 'a'], ['substitution', 'b', 'c']]);
  assert.throws(() => align('a', 'b', 'fast'), TypeError);
  const long = align('word '.repeat(400), 'word');
  assert.equal(long.length, 400);
  assert.equal(long.filter((segment) => segment.type === 'match').length, 1);
});
