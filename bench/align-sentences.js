#!/usr/bin/env node
// align per sentence pair of the speech-recogniser corpus (test/corpus/asr.tsv)
// at the default beam, with narrow beams first (what align does: the cheapest
// walk of all, bounded by the walk of a beam of 5, for a piece whose whole
// matrix is cheap enough to visit; else a walk of a beam of 10, then of 40,
// kept when its segment sum is within 2% of the lowest any walk has) against
// the search at the full beam alone, measured
// side by side in interleaved rounds (medians), with errorRates on the same
// pairs as the yardstick, and where the time of one call goes: the split
// and delimiting in JavaScript, the native preparation and search, reading
// the rows back as segments.
// Usage: node bench/align-sentences.js [rounds]
'use strict';

const { errorRates } = require('..');
const { alignDelimited, DEFAULT_BEAM_SIZE } = require('../lib/align');
const { prepareDelimited } = require('../lib/alignment-input');
const { joinSplitWords, readSegments } = require('../lib/segments');
const { readCorpus } = require('../test/corpus/read-corpus');
const { median, timePerPair } = require('./lib/timing');

const ROUNDS = Number(process.argv[2]) || 7;
const pairs = readCorpus('asr.tsv');

/** What align does, with the piece options given. */
function alignWith(pair, pieces) {
  const prepared = prepareDelimited(pair.ref, pair.hyp);
  const rows = alignDelimited(prepared, DEFAULT_BEAM_SIZE, pieces);
  return readSegments(joinSplitWords(rows, prepared), prepared);
}

const prepared = pairs.map((pair) => prepareDelimited(pair.ref, pair.hyp));
const rows = prepared.map((p) => alignDelimited(p, DEFAULT_BEAM_SIZE));
const cases = {
  'align, narrow beams first': () => pairs.forEach((pair) => alignWith(pair, undefined)),
  'align, full beam alone': () => pairs.forEach((pair) => alignWith(pair, { narrowFirst: false })),
  errorRates: () => pairs.forEach((pair) => errorRates(pair.ref, pair.hyp)),
  '  split and delimit (JavaScript)': () => pairs.forEach((pair) => prepareDelimited(pair.ref, pair.hyp)),
  '  prepare and search, narrow first': () => prepared.forEach((p) => alignDelimited(p, DEFAULT_BEAM_SIZE)),
  '  prepare and search, full beam': () => prepared.forEach((p) => alignDelimited(p, DEFAULT_BEAM_SIZE, { narrowFirst: false })),
  '  prepare alone (beam 1)': () => prepared.forEach((p) => alignDelimited(p, 1, { narrowFirst: false })),
  '  read the segments': () =>
    prepared.forEach((p, k) => readSegments(joinSplitWords(rows[k], p), p)),
};

const times = Object.fromEntries(Object.keys(cases).map((name) => [name, []]));
for (const run of Object.values(cases)) run();
for (let round = 0; round < ROUNDS; round += 1) {
  for (const [name, run] of Object.entries(cases)) times[name].push(timePerPair(run, pairs.length, 100_000_000n) / 1000);
}
const us = Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)]));
const same = pairs.filter((pair) => JSON.stringify(alignWith(pair)) === JSON.stringify(alignWith(pair, { narrowFirst: false }))).length;
console.log(`align on the ${pairs.length} sentence pairs of test/corpus/asr.tsv at beam ${DEFAULT_BEAM_SIZE}, median of ${ROUNDS} interleaved rounds`);
for (const [name, value] of Object.entries(us)) console.log(`  ${name.padEnd(38)} ${value.toFixed(0).padStart(6)} us/pair`);
const narrow = us['align, narrow beams first'];
const full = us['align, full beam alone'];
console.log(`  narrow first / full beam: ${(narrow / full).toFixed(2)}; against errorRates: ${(narrow / us.errorRates).toFixed(0)} and ${(full / us.errorRates).toFixed(0)} times`);
console.log(`  the same segments as the full beam in ${same} of ${pairs.length} pairs`);
