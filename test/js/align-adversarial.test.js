'use strict';

// align on texts that a word aligner finds hard: every word of both texts
// in order, word errors close to the word-level edit distance, no word split
// around a segment that does not touch it, and long texts cut in pieces no
// worse than the same texts prepared whole.

const test = require('node:test');
const assert = require('node:assert/strict');

const { align, errorRates } = require('../../index');
const { alignDelimited } = require('../../lib/align');
const { prepareDelimited } = require('../../lib/alignment-input');
const { joinWordsSplitAroundDeletions } = require('../../lib/segments');
const { adversarialPairs } = require('../inputs/adversarial-texts');
const { walkCost } = require('../reference/walk-cost');

const brief = (segments) => segments.map((s) => [s.type, s.refSpan && s.refSpan.text, s.hypSpan && s.hypSpan.text]);

function wordsStartingIn(words, span) {
  return span === null ? 0 : words.filter((word) => span.start <= word.start && word.start < span.end).length;
}

/** S + D + I as the segments imply them (each word counted where it starts). */
function impliedErrors(segments) {
  let errors = 0;
  for (const segment of segments) {
    const r = wordsStartingIn(segment.refWords, segment.refSpan);
    const h = wordsStartingIn(segment.hypWords, segment.hypSpan);
    const paired = Math.min(r, h);
    errors += (segment.type === 'match' ? 0 : paired) + (r - paired) + (h - paired);
  }
  return errors;
}

/** Every character of both texts once, in order, and each word's segments one after another. */
function checkCoverage(segments, ref, hyp, name) {
  for (const [side, words, text] of [['refSpan', 'refWords', ref], ['hypSpan', 'hypWords', hyp]]) {
    const covered = segments.map((segment) => (segment[side] ? segment[side].text : '')).join('').replace(/\s/gu, '');
    assert.equal(covered, text.replace(/\s/gu, ''), `${name}: ${side}`);
    const lastSegment = new Map();
    segments.forEach((segment, k) => {
      for (const word of segment[words]) {
        if (lastSegment.has(word.index)) {
          assert.equal(lastSegment.get(word.index), k - 1, `${name}: word ${word.index} of ${side} split around segment ${k - 1}`);
        }
        lastSegment.set(word.index, k);
      }
    });
  }
}

test('a hypothesis word is never split around a segment that does not touch it', () => {
  const cases = [
    ['supercalifragilisticexpialidocious', 'docious', [['substitution', 'supercalifragilisticexpialidocious', 'docious']]],
    ['antidisestablishmentarianism', 'ism', [['substitution', 'antidisestablishmentarianism', 'ism']]],
    [
      'one two supercalifragilisticexpialidocious three',
      'one two docious three',
      [['match', 'one', 'one'], ['match', 'two', 'two'], ['substitution', 'supercalifragilisticexpialidocious', 'docious'], ['match', 'three', 'three']],
    ],
    // a word split between two segments that both hold a part of it stays so
    ['thank you', 'thankyou', [['substitution', 'thank', 'thank'], ['substitution', 'you', 'you']]],
  ];
  for (const [ref, hyp, want] of cases) {
    const segments = align(ref, hyp);
    assert.deepEqual(brief(segments), want, `${ref} / ${hyp}`);
    checkCoverage(segments, ref, hyp, ref);
  }
  // the joined segment costs what its parts cost (on the full beam's walk,
  // which splits the hypothesis word)
  const prepared = prepareDelimited('supercalifragilisticexpialidocious', 'docious');
  const rows = alignDelimited(prepared, 200, { narrowFirst: false });
  assert.ok(rows.length > 1);
  const joined = joinWordsSplitAroundDeletions(rows, prepared.hypDelimited);
  assert.equal(joined.length, 1);
  assert.equal(joined[0][2], rows.reduce((sum, row) => sum + row[2], 0));
});

test('a hypothesis word cut between segments whose pieces all differ is joined, at the sum of their costs', () => {
  const { joinSubstitutedWordPieces, readSegments } = require('../../lib/segments');
  // rows as the search gives them: [hypothesis index, reference index, cost]
  // in the delimited texts ("<hill><is>": "<" at 0, "h" at 1, ...)
  const cases = [
    ['hill is', 'phillies', [[5, 5, 3], [9, 9, 4]], [['substitution', 'hill is', 'phillies']]],
    // three pieces, each different from its reference word
    ['ab cd ef', 'xbydzf', [[2, 3, 2], [4, 7, 2], [7, 11, 2]], [['substitution', 'ab cd ef', 'xbydzf']]],
    // a piece equal to its reference word is a merge the display marks: kept
    ['sea shells', 'seashelss', [[3, 4, 1], [10, 12, 3]], [['substitution', 'sea', 'sea'], ['substitution', 'shells', 'shelss']]],
    // a cut between words: kept
    ['a b', 'x y', [[2, 2, 2], [5, 5, 2]], [['substitution', 'a', 'x'], ['substitution', 'b', 'y']]],
    // a piece read on the hypothesis alone joins the substitution before it
    ['you', "you're", [[4, 4, 1], [7, 4, 4]], [['substitution', 'you', "you're"]]],
    ['go you', "go you're", [[3, 3, 0], [8, 8, 1], [11, 8, 4]], [['match', 'go', 'go'], ['substitution', 'you', "you're"]]],
    // pieces of one word read on the hypothesis alone: one insertion
    ['a', 'a bcd', [[2, 2, 0], [4, 2, 3], [7, 2, 4]], [['match', 'a', 'a'], ['insertion', null, 'bcd']]],
  ];
  for (const [ref, hyp, rows, want] of cases) {
    const prepared = prepareDelimited(ref, hyp);
    const joined = joinSubstitutedWordPieces(rows, prepared);
    assert.deepEqual(brief(readSegments(joined, prepared)), want, `${ref} / ${hyp}`);
    const sum = (walk) => walk.reduce((total, row) => total + row[2], 0);
    assert.equal(sum(joined), sum(rows), `${ref} / ${hyp}`);
    // a run of segments that all hold both texts, or all the hypothesis
    // alone, weighs what it weighed split
    if (!want.some(([type]) => type === 'substitution') || rows.every((row, k) => row[1] !== (k > 0 ? rows[k - 1][1] : -1))) {
      assert.equal(walkCost(joined), walkCost(rows), `${ref} / ${hyp}`);
    }
  }
  // On long recogniser output no run of segments cuts a hypothesis word with
  // every piece differing from what it is aligned with.
  const { readCorpus } = require('../corpus/read-corpus');
  const whole = (words, span) => span !== null && words.some((word) => span.start <= word.start && word.end <= span.end);
  for (const pair of readCorpus('asr-long.tsv').slice(0, 3)) {
    const segments = align(pair.ref, pair.hyp);
    checkCoverage(segments, pair.ref, pair.hyp, pair.ref.slice(0, 40));
    const text = (span) => (span ? span.text : '');
    for (let k = 0; k + 1 < segments.length; k += 1) {
      const [a, b] = [segments[k], segments[k + 1]];
      const cut = a.hypSpan && b.hypSpan && !whole(a.hypWords, a.hypSpan) && !whole(b.hypWords, b.hypSpan);
      if (!cut || a.hypWords.at(-1).index !== b.hypWords[0].index) continue;
      assert.ok(text(a.refSpan) === a.hypSpan.text || text(b.refSpan) === b.hypSpan.text, `${text(a.refSpan)}|${a.hypSpan.text} ${text(b.refSpan)}|${b.hypSpan.text}`);
    }
  }
});

test('a long repetitive text aligns as its word alignment says', () => {
  for (const cycle of [7, 37]) {
    const words = Array.from({ length: 600 }, (_, k) => `word${k % cycle}`);
    const hyp = words.slice();
    hyp[5] = 'x';
    hyp.splice(100, 3);
    const segments = align(words.join(' '), hyp.join(' '));
    assert.deepEqual(
      segments.filter((s) => s.type !== 'match').map((s) => s.type),
      ['substitution', 'deletion', 'deletion', 'deletion'],
      `cycle ${cycle}`,
    );
  }
});

test('align on the adversarial pairs: every word in order, word errors close to the edit distance', () => {
  let implied = 0;
  let levenshtein = 0;
  for (const pair of adversarialPairs(0.25)) {
    const segments = align(pair.ref, pair.hyp);
    checkCoverage(segments, pair.ref, pair.hyp, pair.name);
    const { wer } = errorRates(pair.ref, pair.hyp);
    const lev = wer.substitutions + wer.deletions + wer.insertions;
    const errors = impliedErrors(segments);
    assert.ok(errors >= lev, `${pair.name}: ${errors} below the edit distance ${lev}`);
    assert.ok(errors <= Math.max(1.5 * lev, lev + 1), `${pair.name}: ${errors} word errors against the edit distance ${lev}`);
    implied += errors;
    levenshtein += lev;
  }
  // runs that shift whole words are paired word for word: 1.009 on this
  // quarter of the set (1.014 without)
  assert.ok(implied <= 1.012 * levenshtein, `${implied} word errors against ${levenshtein}`);
});

test('long texts in pieces walk no dearer than the same texts prepared whole', () => {
  let [pieces, whole, same, pairs, dearerUnmended] = [0, 0, 0, 0, 0];
  for (const pair of adversarialPairs(0.1)) {
    const prepared = prepareDelimited(pair.ref, pair.hyp);
    if ((prepared.refDelimited.length + 1) * (prepared.hypDelimited.length + 1) > 2 ** 24) continue;
    const wholeRows = alignDelimited(prepared, 100, { windowLength: 1 << 14 });
    const pieceRows = alignDelimited(prepared, 100, { windowLength: 128 });
    const segments = readSegmentsOf(pieceRows, prepared);
    checkCoverage(segments, pair.ref, pair.hyp, pair.name);
    // the stretch around every cut is searched again with both pieces'
    // texts, so no cut leaves a walk dearer than the whole texts' search
    assert.ok(walkCost(pieceRows) <= walkCost(wholeRows), `${pair.name}: ${walkCost(pieceRows)} against ${walkCost(wholeRows)}`);
    pieces += walkCost(pieceRows);
    whole += walkCost(wholeRows);
    same += JSON.stringify(pieceRows) === JSON.stringify(wholeRows) ? 1 : 0;
    // without it, pieces this small give dearer walks
    const unmended = alignDelimited(prepared, 100, { windowLength: 128, junctionReach: 0 });
    if (walkCost(unmended) > walkCost(wholeRows)) dearerUnmended += 1;
    pairs += 1;
  }
  if (process.env.SHOW_FIGURES) console.log({ pieces, whole, same, pairs, dearerUnmended });
  assert.ok(dearerUnmended > 0, 'the pairs hold cuts that leave a dearer walk unmended');
  assert.ok(pairs > 15, `${pairs} pairs`);
  assert.ok(pieces <= whole, `${pieces} against ${whole} in total`);
  assert.ok(same > pairs / 3, `${same} of ${pairs} the same rows`);
});

function readSegmentsOf(rows, prepared) {
  const { readSegments } = require('../../lib/segments');
  return readSegments(joinWordsSplitAroundDeletions(rows, prepared.hypDelimited), prepared);
}

test('long OCR documents with blocks cut out keep to the word alignment', () => {
  const { readCorpus } = require('../corpus/read-corpus');
  // LGPL-2.1 and MPL-2.0 through OCR with three blocks cut: the search over
  // the whole texts lost its way after a cut (3,000 and 1,732 word errors
  // against edit distances of 383 and 380)
  for (const pair of readCorpus('ocr-documents.tsv').filter((p) => p.line === 7 || p.line === 8)) {
    const segments = align(pair.ref, pair.hyp);
    checkCoverage(segments, pair.ref, pair.hyp, `line ${pair.line}`);
    const { wer } = errorRates(pair.ref, pair.hyp);
    const lev = wer.substitutions + wer.deletions + wer.insertions;
    assert.ok(impliedErrors(segments) <= 1.02 * lev, `line ${pair.line}: ${impliedErrors(segments)} word errors against ${lev}`);
  }
});

test('long recordings recognised whole keep to the word alignment', () => {
  const { readCorpus } = require('../corpus/read-corpus');
  // 11 to 14 minutes of speech each, word error rates of 44% to 86%
  let [implied, edits] = [0, 0];
  for (const pair of readCorpus('asr-recordings.tsv')) {
    const segments = align(pair.ref, pair.hyp);
    checkCoverage(segments, pair.ref, pair.hyp, `line ${pair.line}`);
    const { wer } = errorRates(pair.ref, pair.hyp);
    const lev = wer.substitutions + wer.deletions + wer.insertions;
    assert.ok(impliedErrors(segments) <= 1.05 * lev, `line ${pair.line}: ${impliedErrors(segments)} word errors against ${lev}`);
    implied += impliedErrors(segments);
    edits += lev;
  }
  assert.ok(implied <= 1.02 * edits, `${implied} word errors against ${edits} in total`);
});

test('texts cut in small pieces: every word in order, whatever the words', () => {
  const { seededRandom } = require('../inputs/seeded-random');
  const random = seededRandom(31);
  const vocabulary = ['a', 'b', 'ab', 'ba', 'the', 'aaaaaaaaaaaaaaaaaaaa', 'x<y', 'p>q', '\u05d0\u05d1', '😀'];
  const text = (count) => Array.from({ length: count }, () => vocabulary[Math.floor(random() * vocabulary.length)]).join(' ');
  for (let round = 0; round < 40; round += 1) {
    const ref = text(Math.floor(random() * 120));
    const hyp = random() < 0.5 ? text(Math.floor(random() * 120)) : ref.split(' ').filter(() => random() < 0.9).join(' ');
    const prepared = prepareDelimited(ref, hyp);
    for (const beamSize of [1, 5, 100]) {
      const rows = alignDelimited(prepared, beamSize, { windowLength: 16 + Math.floor(random() * 64) });
      const segments = readSegmentsOf(rows, prepared);
      checkCoverage(segments, ref, hyp, `round ${round}, beam ${beamSize}`);
    }
  }
});
