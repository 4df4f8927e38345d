'use strict';

// The distance alone, the package's levenshteinDistance and
// levenshteinDistances against fastest-levenshtein (pure JavaScript,
// bit-parallel), side by side in one process, on random strings over a
// 26-letter alphabet:
//   single calls at 10, 1,000 and 10,000 characters a side;
//   10,000 pairs of 10 characters: one levenshteinDistances call against
//   fastest-levenshtein called in a loop.
// Each figure is the median (and, after it, the minimum) over rounds of the
// time per pair of a batch of calls after warm-up; each round measures both
// sides in turn, so that a change of the machine's load touches both alike.
// On a busy machine the minimum is the steadier figure. Results are checked
// equal.
// A ratio is fastest-levenshtein's time over the package's: above 1 the
// package is faster.
// Usage: node bench/distance.js [--rounds 15]

const assert = require('node:assert');
const { distance: fastestDistance } = require('fastest-levenshtein');
const { levenshteinDistance, levenshteinDistances } = require('..');
const { seededRandom } = require('../test/inputs/seeded-random');
const { median, timePerPair } = require('./lib/timing');

const roundsArgument = process.argv.indexOf('--rounds');
const ROUNDS = roundsArgument > 0 ? Number(process.argv[roundsArgument + 1]) : 15;

function randomString(random, length) {
  let text = '';
  for (let i = 0; i < length; i++) text += String.fromCharCode(97 + Math.floor(random() * 26));
  return text;
}

function pairs(length, count, seed) {
  const random = seededRandom(seed);
  const refs = [];
  const hyps = [];
  for (let p = 0; p < count; p++) {
    refs.push(randomString(random, length));
    hyps.push(randomString(random, length));
  }
  return { refs, hyps };
}

let sink = 0;

function singleCalls(distance, { refs, hyps }) {
  return () => {
    for (let p = 0; p < refs.length; p++) sink += distance(refs[p], hyps[p]);
  };
}

const cases = [
  { name: 'single call, 10 characters', input: pairs(10, 1000, 1), target: 'at most 1.5x its time' },
  { name: 'single call, 1,000 characters', input: pairs(1000, 20, 2), target: 'at least 2x faster' },
  { name: 'single call, 10,000 characters', input: pairs(10000, 2, 3), target: 'at least 2x faster' },
  {
    name: '10,000 pairs of 10 characters',
    input: pairs(10, 10000, 4),
    target: 'at least 2x faster',
    ours: ({ refs, hyps }) => () => {
      sink += levenshteinDistances(refs, hyps)[0];
    },
  },
];

for (const c of cases) {
  const { refs, hyps } = c.input;
  const expected = refs.map((ref, p) => fastestDistance(ref, hyps[p]));
  assert.deepEqual(Array.from(levenshteinDistances(refs, hyps)), expected, c.name);
  assert.deepEqual(refs.map((ref, p) => levenshteinDistance(ref, hyps[p])), expected, c.name);
  const ours = c.ours ? c.ours(c.input) : singleCalls(levenshteinDistance, c.input);
  const theirs = singleCalls(fastestDistance, c.input);
  // Warm-up: both sides compiled before the first measured round.
  timePerPair(ours, refs.length);
  timePerPair(theirs, refs.length);
  const oursTimes = [];
  const theirsTimes = [];
  for (let round = 0; round < ROUNDS; round++) {
    oursTimes.push(timePerPair(ours, refs.length));
    theirsTimes.push(timePerPair(theirs, refs.length));
  }
  const a = median(oursTimes);
  const b = median(theirsTimes);
  const aMin = Math.min(...oursTimes);
  const bMin = Math.min(...theirsTimes);
  const format = (ns) => (ns >= 1e6 ? `${(ns / 1e6).toFixed(2)} ms` : ns >= 1e3 ? `${(ns / 1e3).toFixed(2)} µs` : `${ns.toFixed(0)} ns`);
  console.log(
    `${c.name.padEnd(32)} package ${format(a).padStart(10)}  fastest-levenshtein ${format(b).padStart(10)}` +
      `  ratio ${(b / a).toFixed(2)}  (minima ${format(aMin)} / ${format(bMin)}: ${(bMin / aMin).toFixed(2)})` +
      `  target: ${c.target}`,
  );
}
if (sink === -1) console.log(sink);
