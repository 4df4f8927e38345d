#!/usr/bin/env node
// Quality of align against the beam size on generated utterance-sized
// pairs in the manner of a speech recogniser (5 to 30 words, 10 to 30% word
// errors, bench/lib/utterance-pairs.js): the share of pairs whose
// walk costs within 2% of the best found at beam 3000, the segments made only
// of word pieces, the word errors the segments imply against the word-level
// edit distance, and the time per pair, beside the preparation from full
// JavaScript matrices that align used before at beam 100.
// Usage: node bench/align-beam-quality.js [pairs] [beam ...]
'use strict';

const { utterancePair } = require('./lib/utterance-pairs');
const { computeLevenshteinDistanceMatrix, sorvikBeamSearch } = require('..');
const { alignDelimited } = require('../lib/align');
const { prepareDelimited, searchInput } = require('../lib/alignment-input');
const { readSegments } = require('../lib/segments');
const { referenceOptimalPairs } = require('../test/reference/optimal-pairs');
const { walkCost } = require('../test/reference/walk-cost');

// A segment that covers no whole word on either side: only parts of words.
function pieceOnly(segment) {
  const covers = (span, words) => span !== null && words.some((word) => word.start >= span.start && word.end <= span.end);
  return !covers(segment.refSpan, segment.refWords) && !covers(segment.hypSpan, segment.hypWords);
}

// Word errors the segments imply: per segment, the larger of its word counts
// on the two sides unless it is a match (a split word counts once per side).
function impliedWordErrors(segments) {
  let errors = 0;
  for (const segment of segments) {
    if (segment.type === 'match') continue;
    errors += Math.max(segment.refWords.length, segment.hypWords.length);
  }
  return errors;
}

function wordEditDistance(ref, hyp) {
  const r = ref.split(/\s+/u).filter(Boolean);
  const h = hyp.split(/\s+/u).filter(Boolean);
  const matrix = computeLevenshteinDistanceMatrix(r, h);
  return matrix[h.length][r.length];
}

function pairsFor(count) {
  const pairs = [];
  for (let seed = 1; seed <= count; seed += 1) {
    pairs.push(utterancePair(70000 + seed, 5 + (seed % 26), 0.1 + 0.1 * (seed % 3)));
  }
  return pairs;
}

function timePerPair(pairs, run) {
  const start = process.hrtime.bigint();
  for (const [ref, hyp] of pairs) run(ref, hyp);
  return Number(process.hrtime.bigint() - start) / 1e6 / pairs.length;
}

function main() {
  const args = process.argv.slice(2).map(Number);
  const count = args[0] || 400;
  const beams = args.length > 1 ? args.slice(1) : [100, 200, 400];
  const pairs = pairsFor(count);
  const prepared = pairs.map(([ref, hyp]) => prepareDelimited(ref, hyp));
  const best = prepared.map((p) => walkCost(alignDelimited(p, 3000)));
  const wordDistance = pairs.reduce((sum, [ref, hyp]) => sum + wordEditDistance(ref, hyp), 0);
  // before: the nodes and matches read from full JavaScript matrices
  const before = (ref, hyp) => {
    const p = prepareDelimited(ref, hyp);
    const { backtraceNodeSet, unambiguousMatches } = referenceOptimalPairs(p.refDelimited.text, p.hypDelimited.text);
    const input = searchInput(p, backtraceNodeSet, unambiguousMatches);
    return readSegments(sorvikBeamSearch(input, 100), p);
  };
  timePerPair(pairs.slice(0, 50), before);
  const beforeMs = timePerPair(pairs, before);
  console.log(`${count} pairs, word-level edit distance ${wordDistance} in all`);
  console.log(`  before (JavaScript matrices, beam 100): ${beforeMs.toFixed(3)} ms per pair`);
  for (const beam of beams) {
    let within = 0;
    let pieces = 0;
    let implied = 0;
    prepared.forEach((p, k) => {
      const rows = alignDelimited(p, beam);
      if (walkCost(rows) <= best[k] * 1.02) within += 1;
      const segments = readSegments(rows, p);
      pieces += segments.filter(pieceOnly).length;
      implied += impliedWordErrors(segments);
    });
    const { align } = require('..');
    timePerPair(pairs.slice(0, 50), (ref, hyp) => align(ref, hyp, { beamSize: beam }));
    const ms = timePerPair(pairs, (ref, hyp) => align(ref, hyp, { beamSize: beam }));
    console.log(
      `  beam ${String(beam).padStart(4)}: within 2% of beam 3000 in ${((100 * within) / count).toFixed(1)}%, ` +
        `${pieces} piece-only segments, ${implied} implied word errors, ${ms.toFixed(3)} ms per pair`,
    );
  }
}

main();
