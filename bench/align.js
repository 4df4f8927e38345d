#!/usr/bin/env node
// align on whole documents: time and peak memory on generated errorful
// English documents (bench/lib/utterance-pairs.js) of 1,000 and 10,000
// words at the default beam, and how often the
// pieces that long texts are cut into give the same rows as one search over
// the whole text (on texts short enough for both).
//
// Each document case runs in its own process so that its peak resident
// memory can be reported. Also: a single "word" of punctuation without
// spaces against itself with 50 code points dropped, with narrow beams
// first and at the full beam alone, time per code point beside that of the
// documents.
// Usage: node bench/align.js              everything
//        node bench/align.js doc 10000    one document case
//        node bench/align.js pieces 100   the comparison on 100 pairs
//        node bench/align.js punctuation 1000000 [full]   one punctuation case
'use strict';

const { spawnSync } = require('node:child_process');
const { utterancePair } = require('./lib/utterance-pairs');
const { walkCost } = require('../test/reference/walk-cost');

const DOCUMENT_WORDS = [1000, 10000];
const ERROR_RATE = 0.15;

function documentCase(words) {
  const { align } = require('..');
  const [ref, hyp] = utterancePair(words, words, ERROR_RATE);
  const repetitions = words >= 10000 ? 1 : 5;
  align(ref, hyp);
  const times = [];
  let segments = 0;
  for (let k = 0; k < repetitions; k += 1) {
    const start = process.hrtime.bigint();
    segments = align(ref, hyp).length;
    times.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  times.sort((a, b) => a - b);
  return {
    words,
    refCodePoints: [...ref].length,
    hypCodePoints: [...hyp].length,
    segments,
    seconds: times[Math.floor(times.length / 2)],
    peakRssMb: process.resourceUsage().maxRSS / 1024,
  };
}

// Texts of 800 words (about 5,000 code points a side), cut in windows of
// 2,048 code points (a cut every 1,200 or so, about three per pair) against
// one piece for the whole text.
function piecesCase(pairs) {
  const { alignDelimited, DEFAULT_BEAM_SIZE } = require('../lib/align');
  const { prepareDelimited } = require('../lib/alignment-input');
  const result = { pairs, words: 800, windowLength: 2048, same: 0, worse: 0, better: 0, worstExcessPercent: 0 };
  for (let seed = 1; seed <= pairs; seed += 1) {
    const [ref, hyp] = utterancePair(5000 + seed, 800, 0.1 + 0.1 * ((seed % 5) / 4));
    const prepared = prepareDelimited(ref, hyp);
    const whole = alignDelimited(prepared, DEFAULT_BEAM_SIZE, { windowLength: 1 << 20 });
    const pieces = alignDelimited(prepared, DEFAULT_BEAM_SIZE, { windowLength: 2048 });
    if (JSON.stringify(whole) === JSON.stringify(pieces)) result.same += 1;
    const [costWhole, costPieces] = [walkCost(whole), walkCost(pieces)];
    if (costPieces > costWhole) result.worse += 1;
    if (costPieces < costWhole) result.better += 1;
    result.worstExcessPercent = Math.max(result.worstExcessPercent, (100 * (costPieces - costWhole)) / costWhole);
  }
  return result;
}

function punctuationCase(codePoints, fullBeamOnly) {
  const { alignDelimited, DEFAULT_BEAM_SIZE } = require('../lib/align');
  const { prepareDelimited } = require('../lib/alignment-input');
  const { seededRandom } = require('../test/inputs/seeded-random');
  const random = seededRandom(codePoints);
  const marks = '.,;:!?-()[]{}"\'';
  let ref = '';
  for (let k = 0; k < codePoints; k += 1) ref += marks[Math.floor(random() * marks.length)];
  const cut = Math.floor(codePoints / 3);
  const hyp = ref.slice(0, cut) + ref.slice(cut + 50);
  const start = process.hrtime.bigint();
  const prepared = prepareDelimited(ref, hyp);
  const rows = alignDelimited(prepared, DEFAULT_BEAM_SIZE, fullBeamOnly ? { narrowFirst: false } : undefined);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  return { codePoints, rows: rows.length, walkCost: walkCost(rows), seconds, peakRssMb: process.resourceUsage().maxRSS / 1024 };
}

function child(args) {
  const run = spawnSync(process.execPath, [__filename, ...args], { encoding: 'utf8' });
  if (run.status !== 0) {
    console.error(run.stderr);
    process.exit(1);
  }
  return JSON.parse(run.stdout);
}

function main() {
  const [mode, count] = process.argv.slice(2);
  if (mode === 'doc') {
    process.stdout.write(JSON.stringify(documentCase(Number(count))));
    return;
  }
  if (mode === 'pieces') {
    process.stdout.write(JSON.stringify(piecesCase(Number(count))));
    return;
  }
  if (mode === 'punctuation') {
    process.stdout.write(JSON.stringify(punctuationCase(Number(count), process.argv[4] === 'full')));
    return;
  }
  console.log(`align at the default beam on documents with ${ERROR_RATE * 100}% word errors (one process each)`);
  const microseconds = (seconds, codePoints) => ((1e6 * seconds) / codePoints).toFixed(1);
  for (const words of DOCUMENT_WORDS) {
    const r = child(['doc', String(words)]);
    console.log(
      `  ${String(words).padStart(6)} words (${r.refCodePoints} / ${r.hypCodePoints} code points, ` +
        `${r.segments} segments): ${r.seconds.toFixed(2)} s (${microseconds(r.seconds, r.refCodePoints)} us per code point), ` +
        `peak RSS ${r.peakRssMb.toFixed(0)} MB`,
    );
  }
  for (const full of [false, true]) {
    const r = child(['punctuation', '200000', ...(full ? ['full'] : [])]);
    console.log(
      `  ${r.codePoints} code points of punctuation without spaces, 50 dropped, ${full ? 'full beam alone' : 'narrow beams first'}: ` +
        `${r.seconds.toFixed(2)} s (${microseconds(r.seconds, r.codePoints)} us per code point), walk cost ${r.walkCost}, peak RSS ${r.peakRssMb.toFixed(0)} MB`,
    );
  }
  const p = child(['pieces', '100']);
  console.log(`pieces (windows of ${p.windowLength} code points) against the whole-text preparation, ${p.pairs} pairs of ${p.words} words:`);
  console.log(
    `  identical rows ${p.same}/${p.pairs}, walk cost higher in ${p.worse}, lower in ${p.better}, ` +
      `at most ${p.worstExcessPercent.toFixed(2)}% higher`,
  );
}

main();
