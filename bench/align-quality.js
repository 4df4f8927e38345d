#!/usr/bin/env node
// Alignment quality of `align` on the speech-recogniser corpus at several beam
// sizes, against beam 3000 and the word-level edit distance, with the time
// per pair; a sample of 128 sentence pairs by default (under 10 s),
// `--full` for every pair `align` accepts (under 30 s).
//
// Figures, per beam size, over the pairs measured:
// - walk cost: the sum of the segments' costs. "> best +2%" is the share of
//   pairs whose walk costs more than 1.02 times the beam-3000 walk, "> best"
//   the share costing more at all, "< best" the share costing less (a beam
//   search need not improve with its width), "max ratio" the largest cost
//   over the beam-3000 cost.
// - piece-only segments. A segment's reference side (or hypothesis side)
//   holds the characters of its reference span; a word of that side is whole
//   in the segment when the span covers all of the word's characters. A side
//   is piece-only when it covers at least one character but no whole word,
//   and a segment is piece-only when either side is. With reference "it's 7
//   30 and the train hasn't left yet" and hypothesis "seven thirty eight and
//   a train haven't left yet", the alignment [S it's|s] [D 7] [I ev] [D 30]
//   [S and|en] [S the|thi] [I rty] [I eight] … holds five piece-only segments
//   (s, ev, en, thi and rty are parts of "seven" and "thirty"), the alignment
//   [S it's|seven] [S 7|thirty] [S 30|eight] and [S the|a] … none. A word
//   split or merged correctly ("thank you" against "thankyou": thank|thank,
//   you|you, each hypothesis side part of "thankyou") counts too, so the
//   figure bounds the unwanted pieces from above; "lone" counts the
//   piece-only insertions and deletions, pieces with nothing on the other
//   side, which are never a correct split.
// - word errors implied by the segments: each word is counted in the segment
//   holding its first character; in a segment with r such reference words and
//   h such hypothesis words, min(r, h) are hits if the segment is a match and
//   substitutions otherwise, the other r - min deletions, h - min insertions.
//   "seg E" is the sum of S + D + I so counted, "lev E" the word-level edit
//   distance (errorRates' S + D + I), "pairs >" the pairs where seg E
//   exceeds lev E, "pairs <" those where it is below (none can be, as the
//   segments' words make one word alignment; a count there is a fault of the
//   segments or of this counting).
// - time: the mean time of one whole `align` call (preparation, search,
//   reading the segments), after one warm-up pass.
// `--set adversarial` measures instead, at the default beam, the pairs of
// test/inputs/adversarial-texts.js, `--set documents` long documents with
// blocks of 40 to 180 words dropped (as OCR of whole pages drops them), and
// `--set recordings` long recordings recognised whole: per pair the word
// errors the segments imply against the word-level edit distance, the
// piece-only segments, and the walk cost (a segment of both texts weighing twice, as
// the search counts it) against that of the whole-text preparation at the
// same beam, where its matrix has at most 2^30 cells.
// Usage: node bench/align-quality.js [--full] [--beams 100,300,1000,3000] [--pieces JSON]
//        node bench/align-quality.js --set adversarial|documents|recordings
'use strict';

const { performance } = require('node:perf_hooks');
const { align, errorRates } = require('..');
const { readCorpus } = require('../test/corpus/read-corpus');
const { walkCost } = require('../test/reference/walk-cost');

const REFERENCE_BEAM = 3000;
const SAMPLE_SIZE = 128;
const COST_MARGIN = 1.02;

const argv = process.argv.slice(2);
const full = argv.includes('--full');
const beamsArgument = argv.indexOf('--beams');
const BEAMS = (beamsArgument >= 0 ? argv[beamsArgument + 1].split(',').map(Number) : [100, 200, 500, 1000, REFERENCE_BEAM])
  .filter((beam) => beam !== REFERENCE_BEAM)
  .concat(REFERENCE_BEAM);

function accepted(pair) {
  try {
    align(pair.ref, pair.hyp, { beamSize: 1 });
    errorRates(pair.ref, pair.hyp);
    return true;
  } catch (error) {
    if (error instanceof RangeError) return false;
    throw error;
  }
}

/** Every k-th pair, k chosen so that about `count` pairs remain, in corpus order. */
function sample(pairs, count) {
  if (pairs.length <= count) return pairs;
  const step = pairs.length / count;
  return Array.from({ length: count }, (_, k) => pairs[Math.floor(k * step)]);
}

function pieceOnlySide(words, span) {
  if (span === null) return false;
  return !words.some((word) => span.start <= word.start && word.end <= span.end);
}

function isPieceOnly(segment) {
  return pieceOnlySide(segment.refWords, segment.refSpan) || pieceOnlySide(segment.hypWords, segment.hypSpan);
}

/** Words whose first character lies in the span. */
function wordsStartingIn(words, span) {
  if (span === null) return 0;
  return words.filter((word) => span.start <= word.start && word.start < span.end).length;
}

function impliedWordErrors(segments) {
  const counts = { substitutions: 0, deletions: 0, insertions: 0 };
  for (const segment of segments) {
    const r = wordsStartingIn(segment.refWords, segment.refSpan);
    const h = wordsStartingIn(segment.hypWords, segment.hypSpan);
    const paired = Math.min(r, h);
    if (segment.type !== 'match') counts.substitutions += paired;
    counts.deletions += r - paired;
    counts.insertions += h - paired;
  }
  return counts;
}

// --pieces '{"narrowFirst":false}': piece options (lib/align.js), for
// measurements; the reference, beam 3000, is always searched at its full
// beam alone.
const piecesArgument = argv.indexOf('--pieces');
const PIECES = piecesArgument >= 0 ? JSON.parse(argv[piecesArgument + 1]) : undefined;

/** align, or what it does with the piece options given. */
function alignWith(ref, hyp, beamSize, pieces) {
  if (pieces === undefined) return align(ref, hyp, { beamSize });
  const { alignDelimited } = require('../lib/align');
  const { prepareDelimited } = require('../lib/alignment-input');
  const { joinSplitWords, readSegments } = require('../lib/segments');
  const prepared = prepareDelimited(ref, hyp);
  return readSegments(joinSplitWords(alignDelimited(prepared, beamSize, pieces), prepared), prepared);
}

function measure(pairs, beamSize) {
  const pieces = beamSize === REFERENCE_BEAM ? { ...PIECES, narrowFirst: false } : PIECES;
  for (const pair of pairs) alignWith(pair.ref, pair.hyp, beamSize, pieces);
  const results = [];
  let elapsed = 0;
  for (const pair of pairs) {
    const start = performance.now();
    const segments = alignWith(pair.ref, pair.hyp, beamSize, pieces);
    elapsed += performance.now() - start;
    results.push({
      cost: segments.reduce((sum, segment) => sum + segment.cost, 0),
      pieceOnly: segments.filter(isPieceOnly),
      implied: impliedWordErrors(segments),
    });
  }
  return { results, microsecondsPerPair: (elapsed * 1000) / pairs.length };
}

function percent(part, whole) {
  return `${((100 * part) / whole).toFixed(1)}%`;
}

/**
 * Long documents: licence texts rendered as pages and read back by OCR, the
 * same with blocks cut out (test/corpus/ocr-documents.tsv, made by
 * scripts/make-ocr-documents.sh), and generated documents with blocks of
 * 40 to 180 words dropped.
 */
function droppedBlockDocuments() {
  const { errorfulPair } = require('../test/inputs/errorful-text');
  const names = ['GPL-3', 'MPL-1.1', 'LGPL-2.1', 'MPL-2.0'];
  const documents = readCorpus('ocr-documents.tsv').map((pair, index) => ({
    name: `OCR ${names[index % 4]}${index >= 4 ? ', blocks cut' : ''}`,
    ref: pair.ref,
    hyp: pair.hyp,
  }));
  const plans = [
    [3700, 0.03, [[0.3, 120]]],
    [3700, 0.08, [[0.2, 40], [0.55, 180], [0.8, 90]]],
    [2000, 0.05, [[0.5, 150]]],
    [6000, 0.04, [[0.1, 60], [0.4, 170], [0.7, 45], [0.9, 100]]],
  ];
  for (const [index, [words, rate, drops]] of plans.entries()) {
    const [ref, hyp] = errorfulPair(900 + index, words, rate);
    const hypWords = hyp.split(' ');
    for (const [at, size] of drops) hypWords.splice(Math.floor(at * hypWords.length), size);
    documents.push({ name: `${words} words, ${rate * 100}% errors, dropped ${drops.map(([, size]) => size).join(', ')}`, ref, hyp: hypWords.join(' ') });
  }
  return documents;
}

/**
 * Long recordings: licence texts spoken by a speech synthesiser (10 to 14
 * minutes each, a voice and speed per text, a little noise mixed in) and
 * recognised whole (test/corpus/asr-recordings.tsv, made by
 * scripts/make-recordings.sh, in the order of its list).
 */
function recordings() {
  const names = ['Apache-2.0', 'GPL-2, first 2,017 words', 'MPL-1.1, first 1,928 words', 'CC0-1.0 and Artistic'];
  return readCorpus('asr-recordings.tsv').map((pair, index) => ({ name: `ASR ${names[index] || `line ${pair.line}`}`, ref: pair.ref, hyp: pair.hyp }));
}

const SETS = {
  adversarial: () => require('../test/inputs/adversarial-texts').adversarialPairs(),
  documents: droppedBlockDocuments,
  recordings,
};

function measureSet(name) {
  const { alignDelimited, DEFAULT_BEAM_SIZE } = require('../lib/align');
  const { prepareDelimited } = require('../lib/alignment-input');
  const { joinSplitWords, readSegments } = require('../lib/segments');
  const pieces = PIECES;
  if (!Object.hasOwn(SETS, name)) throw new Error(`--set: expected one of ${Object.keys(SETS).join(', ')}, got ${name}`);
  const pairs = SETS[name]();
  // --skip-whole: without the whole-text preparation (quicker)
  const skipWhole = argv.includes('--skip-whole');
  const header = ['pair', 'seg E', 'lev E', 'ratio', 'piece-only', 'walk', 'whole walk', 'ms'];
  const rows = [header];
  let [segTotal, levTotal, worst, dearer, pieceOnlyTotal] = [0, 0, 0, 0, 0];
  for (const pair of pairs) {
    const start = performance.now();
    // what align does, with the piece options given
    const prepared = prepareDelimited(pair.ref, pair.hyp);
    const joined = joinSplitWords(alignDelimited(prepared, DEFAULT_BEAM_SIZE, pieces), prepared);
    const segments = readSegments(joined, prepared);
    const elapsed = performance.now() - start;
    const { wer } = errorRates(pair.ref, pair.hyp);
    const lev = wer.substitutions + wer.deletions + wer.insertions;
    const implied = impliedWordErrors(segments);
    const errors = implied.substitutions + implied.deletions + implied.insertions;
    const walk = walkCost(joined);
    let whole = '-';
    if (!skipWhole && (prepared.refDelimited.length + 1) * (prepared.hypDelimited.length + 1) <= 2 ** 30) {
      const wholeRows = alignDelimited(prepared, DEFAULT_BEAM_SIZE, { ...pieces, windowLength: 2 ** 15 });
      whole = walkCost(joinSplitWords(wholeRows, prepared));
      if (walk > whole) dearer += 1;
    }
    const pieceOnly = segments.filter(isPieceOnly).length;
    segTotal += errors;
    levTotal += lev;
    pieceOnlyTotal += pieceOnly;
    worst = Math.max(worst, lev > 0 ? errors / lev : errors > 0 ? Infinity : 1);
    rows.push([pair.name, String(errors), String(lev), lev > 0 ? (errors / lev).toFixed(3) : '-', String(pieceOnly), String(walk), String(whole), elapsed.toFixed(0)]);
  }
  const widths = header.map((_, column) => Math.max(...rows.map((row) => row[column].length)));
  for (const row of rows) console.log(row.map((cell, column) => (column === 0 ? cell.padEnd(widths[column]) : cell.padStart(widths[column]))).join('  '));
  console.log(`total: seg E ${segTotal}, lev E ${levTotal} (${(segTotal / levTotal).toFixed(3)}), worst pair ${worst.toFixed(3)}, piece-only segments ${pieceOnlyTotal}, walks dearer than the whole-text preparation: ${dearer}`);
}

function main() {
  const setArgument = argv.indexOf('--set');
  if (setArgument >= 0) {
    measureSet(argv[setArgument + 1]);
    return;
  }
  const all = readCorpus('asr.tsv').concat(readCorpus('asr-long.tsv'));
  const usable = all.filter(accepted);
  const pairs = full ? usable : sample(usable.filter((pair) => pair.file === 'asr.tsv'), SAMPLE_SIZE);
  const wordCount = pairs.reduce((sum, pair) => sum + pair.ref.split(/\s+/u).filter(Boolean).length, 0);
  console.log(
    `ASR corpus: ${pairs.length} pairs measured (${full ? `every pair align accepts; ${all.length - usable.length} of ${all.length} refused as too long for align or errorRates` : `a sample of the sentences; --full for all ${usable.length}`}), ${wordCount} reference words`,
  );

  const levenshtein = pairs.map((pair) => {
    const { wer } = errorRates(pair.ref, pair.hyp);
    return wer.substitutions + wer.deletions + wer.insertions;
  });
  const levTotal = levenshtein.reduce((a, b) => a + b, 0);

  const byBeam = new Map();
  for (const beamSize of [...BEAMS].reverse()) byBeam.set(beamSize, measure(pairs, beamSize));
  const best = byBeam.get(REFERENCE_BEAM).results.map((result) => result.cost);

  const header = ['beam', '> best +2%', '> best', '< best', 'max ratio', 'walk cost', 'piece-only', 'lone', 'seg S/D/I', 'seg E', 'lev E', 'pairs >', 'pairs <', 'us/pair'];
  const rows = [header];
  for (const beamSize of BEAMS) {
    const { results, microsecondsPerPair } = byBeam.get(beamSize);
    let above = 0;
    let aboveMargin = 0;
    let below = 0;
    let maxRatio = 1;
    let costTotal = 0;
    let pieceOnly = 0;
    let lone = 0;
    const implied = { substitutions: 0, deletions: 0, insertions: 0 };
    let pairsAbove = 0;
    let pairsBelow = 0;
    results.forEach((result, index) => {
      const reference = best[index];
      if (result.cost > reference) above += 1;
      if (result.cost > COST_MARGIN * reference) aboveMargin += 1;
      if (result.cost < reference) below += 1;
      if (reference > 0) maxRatio = Math.max(maxRatio, result.cost / reference);
      costTotal += result.cost;
      pieceOnly += result.pieceOnly.length;
      lone += result.pieceOnly.filter((segment) => segment.type === 'insertion' || segment.type === 'deletion').length;
      for (const key of Object.keys(implied)) implied[key] += result.implied[key];
      const errors = result.implied.substitutions + result.implied.deletions + result.implied.insertions;
      if (errors > levenshtein[index]) pairsAbove += 1;
      if (errors < levenshtein[index]) pairsBelow += 1;
    });
    rows.push([
      String(beamSize),
      percent(aboveMargin, results.length),
      percent(above, results.length),
      percent(below, results.length),
      maxRatio.toFixed(2),
      String(costTotal),
      String(pieceOnly),
      String(lone),
      `${implied.substitutions}/${implied.deletions}/${implied.insertions}`,
      String(implied.substitutions + implied.deletions + implied.insertions),
      String(levTotal),
      String(pairsAbove),
      String(pairsBelow),
      microsecondsPerPair.toFixed(0),
    ]);
  }
  const widths = header.map((_, column) => Math.max(...rows.map((row) => row[column].length)));
  for (const row of rows) console.log(row.map((cell, column) => cell.padStart(widths[column])).join('  '));
}

main();
