'use strict';

// Sentence-sized matrix calls, the common real use: 256 distinct pairs of 10,
// 20 and 40 tokens a side, as strings and as arrays of words, Levenshtein
// score matrix. Nanoseconds per call of
//   module: the package's function, end to end (its size guard included);
//   binary: the binary's own function, without the guard;
//   js: the pure-JavaScript DP of lib/js-distance-matrix.js (same arrays);
//   floor: JavaScript building the same arrays from a ready Int32Array;
// and the ratios module / js and binary / js. The three are measured in turn within each
// short round; the times shown are medians over the rounds and the ratio is
// the median of the rounds' own ratios, so that a change of the machine's
// load touches both sides of a ratio alike.
// Usage: node bench/sentences.js [--rounds 31]

const assert = require('node:assert');
const native = require('..');
const binary = require(process.env.SORVIK_NATIVE_BINARY || '../build/Release/sorvik_native.node');
const { distanceMatrix, rowsFromCells } = require('./lib/js-distance-matrix');
const { seededRandom } = require('../test/inputs/seeded-random');

const PAIRS = 256;
const roundsArgument = process.argv.indexOf('--rounds');
const ROUNDS = roundsArgument > 0 ? Number(process.argv[roundsArgument + 1]) : 31;
// Calls per sample of each variant: every pair, this many times over.
const PASSES = 8;

// A reference sentence of n tokens and a hypothesis made from it by random
// edits: words of 2 to 8 letters from a vocabulary, or letters and spaces.
function pairs(n, kind, seed) {
  const random = seededRandom(seed);
  const vocabulary = Array.from({ length: 2000 }, () => {
    const length = 2 + Math.floor(random() * 7);
    let word = '';
    for (let k = 0; k < length; k++) word += String.fromCharCode(97 + Math.floor(random() * 26));
    return word;
  });
  const pick = () =>
    kind === 'words' ? vocabulary[Math.floor(random() * vocabulary.length)] : ' abcdefghijklmnopqrstuvwxyz'[Math.floor(random() * 27)];
  return Array.from({ length: PAIRS }, () => {
    const ref = Array.from({ length: n }, pick);
    const hyp = ref.map((token) => (random() < 0.2 ? pick() : token));
    return kind === 'words' ? { ref, hyp } : { ref: ref.join(''), hyp: hyp.join('') };
  });
}

function flat(matrix) {
  return { cells: Int32Array.from(matrix.flat()), rows: matrix.length, cols: matrix[0].length };
}

function sample(call) {
  const start = process.hrtime.bigint();
  let keep = null;
  for (let pass = 0; pass < PASSES; pass++) {
    for (let k = 0; k < PAIRS; k++) keep = call(k);
  }
  if (keep === null) throw new Error('nothing measured');
  return Number(process.hrtime.bigint() - start) / (PASSES * PAIRS);
}

function median(list) {
  return list.slice().sort((x, y) => x - y)[Math.floor(list.length / 2)];
}

function measure(n, kind) {
  const cases = pairs(n, kind, n * 31 + (kind === 'words' ? 7 : 0));
  const fn = native.computeLevenshteinDistanceMatrix;
  const flats = cases.map(({ ref, hyp }) => {
    const expected = fn(ref, hyp);
    assert.deepStrictEqual(distanceMatrix(ref, hyp, false, false), expected);
    return flat(expected);
  });
  const raw = binary.computeLevenshteinDistanceMatrix;
  const variants = [
    (k) => fn(cases[k].ref, cases[k].hyp),
    (k) => raw(cases[k].ref, cases[k].hyp),
    (k) => distanceMatrix(cases[k].ref, cases[k].hyp, false, false),
    (k) => rowsFromCells(flats[k].cells, flats[k].rows, flats[k].cols),
  ];
  for (const variant of variants) sample(variant);
  const times = variants.map(() => []);
  for (let round = 0; round < ROUNDS; round++) {
    if (typeof global.gc === 'function') global.gc();
    for (let v = 0; v < variants.length; v++) {
      const which = (round + v) % variants.length;
      times[which].push(sample(variants[which]));
    }
  }
  const ratio = (v) => median(times[v].map((t, round) => t / times[2][round]));
  return [...times.map(median), ratio(0), ratio(1)];
}

console.log('tokens  kind   module ns  binary ns    js ns  floor ns  module/js  binary/js');
for (const n of [10, 20, 40]) {
  for (const kind of ['chars', 'words']) {
    const [module, bare, js, floor, moduleRatio, binaryRatio] = measure(n, kind);
    const ns = (value, width) => value.toFixed(0).padStart(width);
    console.log(
      `${String(n).padStart(6)}  ${kind.padEnd(6)} ${ns(module, 9)} ${ns(bare, 10)} ${ns(js, 8)} ${ns(floor, 9)} ` +
        `${moduleRatio.toFixed(2).padStart(10)} ${binaryRatio.toFixed(2).padStart(10)}`,
    );
  }
}
