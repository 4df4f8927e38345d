'use strict';

// The reading of beam-search rows into word segments, on rows written by
// hand for the delimited texts (positions listed in the comments).

const test = require('node:test');
const assert = require('node:assert/strict');

const { prepareAlignment } = require('../../lib/alignment-input');
const { readSegments } = require('../../lib/segments');

const brief = (segments) =>
  segments.map((segment) => [
    segment.type,
    segment.refWords.map((word) => word.text).join(' '),
    segment.hypWords.map((word) => word.text).join(' '),
    segment.cost,
  ]);

test('rows split the texts into match, substitution, deletion and insertion segments', () => {
  // ref "<the><cat><sat><on><the><mat>": ">" at 4, 9, 14, 18, 23, 28
  // hyp "<the><bat><sat><on><mat><too>": ">" at 4, 9, 14, 18, 23, 28
  const prepared = prepareAlignment('the cat sat on the mat', 'the bat sat on mat too');
  const rows = [[4, 4, 0], [9, 9, 2], [14, 14, 0], [18, 18, 0], [18, 23, 7], [23, 28, 0], [28, 28, 8]];
  const segments = readSegments(rows, prepared);
  assert.deepEqual(brief(segments), [
    ['match', 'the', 'the', 0],
    ['substitution', 'cat', 'bat', 2],
    ['match', 'sat', 'sat', 0],
    ['match', 'on', 'on', 0],
    ['deletion', 'the', '', 7],
    ['match', 'mat', 'mat', 0],
    ['insertion', '', 'too', 8],
  ]);
  assert.deepEqual(segments[1].refWords, [{ index: 1, text: 'cat', start: 4, end: 7 }]);
  assert.deepEqual(segments[1].hypSpan, { start: 4, end: 7, text: 'bat' });
  assert.deepEqual(segments[4].refSpan, { start: 15, end: 18, text: 'the' });
  assert.equal(segments[4].hypSpan, null);
  assert.deepEqual(segments[4].hypWords, []);
  assert.deepEqual(segments[6].hypWords, [{ index: 5, text: 'too', start: 19, end: 22 }]);
  assert.equal(segments[6].refSpan, null);
});

test('a word split across segments appears in both, with the part each covers', () => {
  // ref "<thank><you>": "k" at 5, ">" at 6 and 11; hyp "<thankyou>": "k" at 5, ">" at 9
  const prepared = prepareAlignment('thank you', ' thankyou');
  const segments = readSegments([[5, 6, 1], [9, 11, 1]], prepared);
  assert.deepEqual(brief(segments), [
    ['substitution', 'thank', 'thankyou', 1],
    ['substitution', 'you', 'thankyou', 1],
  ]);
  assert.deepEqual(segments[0].hypWords, segments[1].hypWords);
  assert.deepEqual(segments[0].hypWords, [{ index: 0, text: 'thankyou', start: 1, end: 9 }]);
  assert.deepEqual([segments[0].hypSpan, segments[1].hypSpan], [
    { start: 1, end: 6, text: 'thank' },
    { start: 6, end: 9, text: 'you' },
  ]);
  // the other way round, one segment holds two words and the space between
  const merged = readSegments([[11, 9, 2]], prepareAlignment('thankyou', 'thank  you'));
  assert.deepEqual(brief(merged), [['substitution', 'thankyou', 'thank you', 2]]);
  assert.deepEqual(merged[0].hypSpan, { start: 0, end: 10, text: 'thank  you' });
});

test('offsets and spans are code points of the original texts', () => {
  // ref "<𝔸é>" ("𝔸" at 1, "é" at 2); hyp "<中文><𝔸e>"
  const prepared = prepareAlignment(' 𝔸é', '中文 𝔸e');
  const segments = readSegments([[3, -1, 6], [7, 3, 2]], prepared);
  assert.deepEqual(brief(segments), [
    ['insertion', '', '中文', 6],
    ['substitution', '𝔸é', '𝔸e', 2],
  ]);
  assert.deepEqual(segments[1].refSpan, { start: 1, end: 3, text: '𝔸é' });
  assert.deepEqual(segments[1].hypSpan, { start: 3, end: 5, text: '𝔸e' });
});

test('empty texts give no segments, or one segment for the other side', () => {
  assert.deepEqual(readSegments([], prepareAlignment('', '  ')), []);
  assert.deepEqual(brief(readSegments([[-1, 6, 5]], prepareAlignment('a bc', ''))), [['deletion', 'a bc', '', 5]]);
  assert.deepEqual(brief(readSegments([[2, -1, 3]], prepareAlignment('', 'x'))), [['insertion', '', 'x', 3]]);
});

test('rows that cannot be segment ends of the texts are refused', () => {
  const prepared = prepareAlignment('a b', 'a b'); // both "<a><b>", ">" at 2 and 5
  const cases = [
    { rows: [], message: /no alignment; try a larger beamSize/ },
    { rows: [[2, 2, 0]], message: /end before the end of the texts/ },
    { rows: [[2, 2, 0], [1, 5, 0]], message: /row 1 is not a valid segment end/ },
    { rows: [[2, 2, 0], [5, 6, 0]], message: /row 1 is not a valid segment end/ },
    { rows: [[2, 2]], message: /row 0 is not a valid segment end/ },
    { rows: [[2, 2, 0], [3, 3, 0], [5, 5, 0]], message: /row 1 covers no character/ },
  ];
  for (const { rows, message } of cases) {
    assert.throws(() => readSegments(rows, prepared), { message }, JSON.stringify(rows));
  }
});
