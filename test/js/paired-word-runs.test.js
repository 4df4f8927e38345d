'use strict';

// Runs of rows that shift whole words against each other ("deletion,
// substitutions, insertion") paired word for word where that walk costs no
// more: which runs are rewritten, at what cost, and what it does to align.

const test = require('node:test');
const assert = require('node:assert/strict');

const { errorRates } = require('../../index');
const { alignDelimited } = require('../../lib/align');
const { prepareDelimited } = require('../../lib/alignment-input');
const { joinSplitWords, joinSubstitutedWordPieces, joinWordsSplitAroundDeletions } = require('../../lib/segments');
const { pairWordRuns, segmentCost, costTables, wordAlignedNodes } = require('../../lib/paired-word-runs');
const { adversarialPairs } = require('../inputs/adversarial-texts');
const { walkCost } = require('../reference/walk-cost');

const WIDE_BEAM = 10000;

test('the cost of one segment is what the search pays for it', () => {
  // one word against one word: the search's single row holds the lowest cost
  const pairs = [
    ['kitten', 'sitting'],
    ['a', 'bcd'],
    ['abc', 'abc'],
    ['ab', 'ba'],
    ['naïve', 'naive'],
    ['supercalifragilistic', 'fragile'],
    ['7', 'seven'],
  ];
  for (const [ref, hyp] of pairs) {
    const prepared = prepareDelimited(ref, hyp);
    const rows = alignDelimited(prepared, WIDE_BEAM);
    assert.equal(rows.length, 1, `${ref} / ${hyp}`);
    const [hypMax, refMax] = [prepared.hypDelimited.length - 1, prepared.refDelimited.length - 1];
    const tables = costTables(prepared);
    const cost = segmentCost(tables, wordAlignedNodes(tables, -1, -1, hypMax, refMax), -1, -1, hypMax, refMax);
    assert.equal(cost, rows[0][2], `${ref} / ${hyp}`);
  }
  // and so for each word pair of a longer walk
  const prepared = prepareDelimited('aa bb cat', 'cc dd cut');
  const tables = costTables(prepared);
  const isNode = wordAlignedNodes(tables, -1, -1, prepared.hypDelimited.length - 1, prepared.refDelimited.length - 1);
  let before = [-1, -1];
  for (const row of alignDelimited(prepared, WIDE_BEAM)) {
    assert.equal(segmentCost(tables, isNode, before[0], before[1], row[0], row[1]), row[2], JSON.stringify(row));
    before = row;
  }
});

test('a run that shifts whole words is paired word for word when it costs no more', () => {
  // "aa bb" against "cc dd", delimited "<aa><bb>" and "<cc><dd>": ">" at 3
  // and 7 on both sides. Word for word the search pays 6 and 4 (weighing 20).
  const paired = [[3, 3, 6], [7, 7, 4]];
  const cases = [
    ['deletion, substitution, insertion', [[-1, 3, 6], [3, 7, 4], [7, 7, 6]], paired],
    ['insertion, substitution, deletion', [[3, -1, 6], [7, 3, 4], [7, 7, 6]], paired],
    ['a deletion, then one word against two', [[-1, 3, 8], [7, 7, 6]], paired],
    ['two words against one, then an insertion', [[3, 7, 8], [7, 7, 4]], paired],
    ['a deletion and an insertion', [[-1, 3, 10], [3, 3, 10]], [[3, 3, 6]]],
    // weighing 20 as the pairs do: a tie is paired
    ['a tie', [[-1, 3, 6], [3, 7, 4], [7, 7, 6]], paired],
    // weighing 19: dearer paired, kept
    ['cheaper as it is', [[-1, 3, 5], [3, 7, 4], [7, 7, 6]], null],
    // cut inside a hypothesis word: kept
    ['a word cut', [[-1, 3, 6], [2, 7, 4], [7, 7, 6]], null],
    // a match between the deletion and the insertion: kept
    ['a match in the run', [[-1, 3, 6], [3, 7, 0], [7, 7, 6]], null],
  ];
  const prepared = prepareDelimited('aa bb', 'cc dd');
  assert.deepEqual(alignDelimited(prepared, WIDE_BEAM), paired);
  for (const [name, rows, want] of cases) {
    const rewritten = pairWordRuns(rows, prepared);
    assert.deepEqual(rewritten, want === null ? rows : want, name);
    assert.ok(walkCost(rewritten) <= walkCost(rows), name);
  }
  // a pair of long words is not weighed, however dear the run: kept
  const [a, b, c, d] = ['a', 'b', 'c', 'd'].map((letter) => letter.repeat(300));
  const longWords = prepareDelimited(`${a} ${b}`, `${c} ${d}`);
  const longRows = [[-1, 301, 1e6], [301, 603, 1e6], [603, 603, 1e6]];
  assert.deepEqual(pairWordRuns(longRows, longWords), longRows);
  const shortWords = prepareDelimited('a b', 'c d');
  assert.equal(pairWordRuns([[-1, 2, 1e6], [2, 5, 1e6], [5, 5, 1e6]], shortWords).length, 2);
  // runs are taken one after another; rows around them are kept
  const long = prepareDelimited('go aa bb go', 'go cc dd go');
  const rows = [[3, 3, 0], [3, 7, 6], [7, 11, 4], [11, 11, 6], [15, 15, 0]];
  assert.deepEqual(pairWordRuns(rows, long), [[3, 3, 0], [7, 7, 6], [11, 11, 4], [15, 15, 0]]);
});

/** S + D + I as the segments imply them (each word counted where it starts). */
function impliedErrors(segments) {
  const starting = (words, span) => (span === null ? 0 : words.filter((w) => span.start <= w.start && w.start < span.end).length);
  let errors = 0;
  for (const segment of segments) {
    const [r, h] = [starting(segment.refWords, segment.refSpan), starting(segment.hypWords, segment.hypSpan)];
    errors += (segment.type === 'match' ? 0 : Math.min(r, h)) + Math.abs(r - h);
  }
  return errors;
}

test('on unrelated texts the pairing removes word errors and never makes the walk dearer', () => {
  const { readSegments } = require('../../lib/segments');
  let [fewer, pairs] = [0, 0];
  for (const pair of adversarialPairs(0.25)) {
    const prepared = prepareDelimited(pair.ref, pair.hyp);
    const rows = alignDelimited(prepared, 200);
    const unpaired = joinSubstitutedWordPieces(joinWordsSplitAroundDeletions(rows, prepared.hypDelimited), prepared);
    const joined = joinSplitWords(rows, prepared);
    assert.ok(walkCost(joined) <= walkCost(unpaired), pair.name);
    const [before, after] = [impliedErrors(readSegments(unpaired, prepared)), impliedErrors(readSegments(joined, prepared))];
    assert.ok(after <= before, `${pair.name}: ${after} word errors, ${before} unpaired`);
    const { wer } = errorRates(pair.ref, pair.hyp);
    assert.ok(after >= wer.substitutions + wer.deletions + wer.insertions, pair.name);
    if (after < before) fewer += 1;
    pairs += 1;
  }
  assert.ok(fewer >= 2, `${fewer} of ${pairs} pairs with fewer word errors`);
  // the shape itself, on two short unrelated texts: the full beam deletes
  // "ne" and inserts "a", shifting the three words between
  const shifted = prepareDelimited('ne riri du mu nelopo', 'airi lo mukane a ka');
  const segments = readSegments(joinSplitWords(alignDelimited(shifted, 200, { narrowFirst: false }), shifted), shifted);
  assert.deepEqual(
    segments.map((s) => [s.type, s.refSpan && s.refSpan.text, s.hypSpan && s.hypSpan.text]),
    [['substitution', 'ne', 'airi'], ['substitution', 'riri', 'lo'], ['substitution', 'du', 'mukane'], ['substitution', 'mu', 'a'], ['substitution', 'nelopo', 'ka']],
  );
  assert.equal(impliedErrors(segments), 5);
});
