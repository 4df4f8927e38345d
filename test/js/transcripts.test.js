'use strict';

// Transcript formats read into records, and the pairing by utterance id with
// its problems.

const test = require('node:test');
const assert = require('node:assert/strict');

const { readTranscripts, pairTranscripts } = require('../..');
const { detectFormat } = require('../../lib/transcripts');

test('each format gives its ids, speakers and texts with their line numbers', () => {
  const cases = [
    { format: 'lines', text: 'a b\n\nc\n', records: [{ id: '1', text: 'a b', line: 1 }, { id: '2', text: '', line: 2 }, { id: '3', text: 'c', line: 3 }] },
    {
      format: 'trn',
      text: 'the cat (spk1-utt1)\r\n\nsat (x) on (dd_e-f)\n (kk_2) \n(nosep)\n',
      records: [
        { id: 'spk1-utt1', speaker: 'spk1', text: 'the cat', line: 1 },
        // the last parentheses hold the id; the speaker ends at the first "-", else the first "_"
        { id: 'dd_e-f', speaker: 'dd_e', text: 'sat (x) on', line: 3 },
        { id: 'kk_2', speaker: 'kk', text: '', line: 4 },
        { id: 'nosep', speaker: 'nosep', text: '', line: 5 },
      ],
    },
    { format: 'kaldi', text: 'utt1 the  cat\nutt2\n', records: [{ id: 'utt1', text: 'the  cat', line: 1 }, { id: 'utt2', text: '', line: 2 }] },
    {
      format: 'jsonl',
      text: '{"id": "u1", "text": "a b", "speaker": "s"}\n{"id": 7, "ref": "c", "hyp": "d"}\n',
      records: [{ id: 'u1', text: 'a b', speaker: 's', line: 1 }, { id: '7', text: 'c', line: 2 }],
    },
  ];
  for (const { format, text, records } of cases) assert.deepEqual(readTranscripts(text, format), records, format);
  assert.equal(readTranscripts('{"id": 7, "ref": "c", "hyp": "d"}', 'jsonl', { side: 'hyp' })[0].text, 'd');
});

test('a line that is not in its format is a SyntaxError naming the line; bad arguments are refused', () => {
  assert.throws(() => readTranscripts('a (u1)\nno id here\n', 'trn'), /^SyntaxError: readTranscripts: line 2: no utterance id in parentheses/);
  assert.throws(() => readTranscripts('{"id": 1}\n', 'jsonl'), /line 1: no "ref" or "text" string/);
  assert.throws(() => readTranscripts('[1]\n', 'jsonl'), /line 1: not a JSON object/);
  assert.throws(() => readTranscripts('{oops\n', 'jsonl'), /line 1: not a JSON value/);
  assert.throws(() => readTranscripts('a', 'ctm'), RangeError);
  assert.throws(() => readTranscripts(null, 'trn'), TypeError);
});

test('the format is detected from most lines: JSON objects, trn ids, else plain lines (never Kaldi)', () => {
  assert.equal(detectFormat(['{"id":1,"text":"a"}', '', '{"id":2,"text":"b"}']), 'jsonl');
  assert.equal(detectFormat(['a b (u1)', 'c (u2)']), 'trn');
  assert.equal(detectFormat(['a b (u1)', 'c']), 'lines');
  // a broken line among ids is reported later, not taken for plain text
  assert.equal(detectFormat(['a b (u1)', 'c (u2)', 'c']), 'trn');
  assert.equal(detectFormat(['utt1 a b']), 'lines');
  assert.equal(detectFormat([]), 'lines');
});

test('pairing by id reports every empty, repeated and one-sided id with its side and line', () => {
  const refs = readTranscripts('a (s-1)\nb (s-2)\nc (s-3)\nd ()\ne (s-1)\n', 'trn');
  const hyps = readTranscripts('B (s-2)\nA (s-1)\nX (s-9)\nY (s-9)\n', 'trn');
  const { pairs, problems, deleted } = pairTranscripts(refs, hyps);
  // in the order of the reference, whatever the order of the hypotheses
  assert.deepEqual(pairs, [
    { id: 's-1', ref: 'a', hyp: 'A', refLine: 1, speaker: 's', hypLine: 2 },
    { id: 's-2', ref: 'b', hyp: 'B', refLine: 2, speaker: 's', hypLine: 1 },
  ]);
  assert.deepEqual(deleted, []);
  assert.deepEqual(
    problems.map(({ side, line, id }) => [side, line, id]),
    [['ref', 4, ''], ['ref', 5, 's-1'], ['hyp', 4, 's-9'], ['ref', 3, 's-3'], ['hyp', 3, 's-9']],
  );
  assert.match(problems[1].message, /given again \(first on line 1\)/);
  assert.match(problems[3].message, /no hypothesis has this utterance id/);
  assert.match(problems[4].message, /no reference has this utterance id/);
  // --missing delete: scored against an empty hypothesis, listed apart
  const withDeletions = pairTranscripts(refs, hyps, { missing: 'delete' });
  assert.deepEqual(withDeletions.pairs[2], { id: 's-3', ref: 'c', hyp: '', refLine: 3, speaker: 's' });
  assert.deepEqual(withDeletions.deleted, [{ id: 's-3', line: 3 }]);
  assert.equal(withDeletions.problems.length, 4);
  assert.throws(() => pairTranscripts(refs, hyps, { missing: 'ignore' }), RangeError);
});
