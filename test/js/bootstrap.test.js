'use strict';

// The bootstrap against a plain reference with the same seed, its
// interval's coverage on synthetic systems with a known difference, the
// sign test against exact binomial sums, and compareSystems in the pool.

const test = require('node:test');
const assert = require('node:assert/strict');

const { bootstrap, signTest, matchedPairsTest } = require('../../lib/bootstrap');
const { compareSystems, createPool } = require('../..');

// mulberry32, written from its definition
function reference32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return (t ^ (t >>> 14)) >>> 0;
  };
}

function referenceBootstrap(words, errorsA, errorsB, resamples, seed) {
  const next = reference32(seed);
  const rows = [];
  for (let r = 0; r < resamples; r += 1) {
    const drawn = [];
    for (let k = 0; k < words.length; k += 1) drawn.push(Math.floor((next() * words.length) / 2 ** 32));
    const sum = (values) => drawn.reduce((total, index) => total + values[index], 0);
    rows.push({ a: sum(errorsA) / sum(words), b: sum(errorsB) / sum(words) });
  }
  const interval = (values) => {
    const sorted = [...values].sort((x, y) => x - y);
    const at = (q) => {
      const position = q * (sorted.length - 1);
      const below = Math.floor(position);
      const above = Math.min(sorted.length - 1, below + 1);
      return sorted[below] + (sorted[above] - sorted[below]) * (position - below);
    };
    return { low: at(0.025), high: at(0.975) };
  };
  const better = rows.reduce((total, row) => total + (row.b < row.a ? 1 : row.b === row.a ? 0.5 : 0), 0);
  return {
    systems: [interval(rows.map((row) => row.a)), interval(rows.map((row) => row.b))],
    difference: { ...interval(rows.map((row) => row.b - row.a)), probabilityBetter: better / resamples },
  };
}

test('the bootstrap equals the plain reference with the same seed', () => {
  const words = [5, 12, 7, 3, 9, 14, 2, 8];
  const errorsA = [1, 3, 0, 1, 2, 4, 0, 2];
  const errorsB = [0, 2, 1, 1, 1, 3, 1, 0];
  for (const seed of [0, 1, 42, 4294967295]) {
    const ours = bootstrap({ words, errors: [errorsA, errorsB] }, { resamples: 300, seed });
    const theirs = referenceBootstrap(words, errorsA, errorsB, 300, seed);
    assert.equal(ours.difference.probabilityBetter, theirs.difference.probabilityBetter);
    for (const key of ['low', 'high']) {
      assert.ok(Math.abs(ours.difference[key] - theirs.difference[key]) < 1e-12, `seed ${seed} ${key}`);
      theirs.systems.forEach((interval, s) => assert.ok(Math.abs(ours.systems[s][key] - interval[key]) < 1e-12));
    }
  }
  const one = bootstrap({ words, errors: [errorsA] }, { resamples: 300, seed: 42 });
  assert.equal(one.systems.length, 1);
  assert.deepEqual(one.systems[0], bootstrap({ words, errors: [errorsA, errorsB] }, { resamples: 300, seed: 42 }).systems[0]);
});

test('the 95% interval of a known difference covers it in about 95% of synthetic test sets', () => {
  // per utterance 10 words; system A errs on each with chance 0.20, B 0.15
  let seed = 99;
  const random = () => (seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 2 ** 32;
  const trials = 200;
  let covered = 0;
  for (let trial = 0; trial < trials; trial += 1) {
    const count = 200;
    const words = new Float64Array(count).fill(10);
    const a = new Float64Array(count);
    const b = new Float64Array(count);
    for (let k = 0; k < count; k += 1) {
      for (let w = 0; w < 10; w += 1) {
        const u = random();
        if (u < 0.2) a[k] += 1;
        if (u < 0.15) b[k] += 1;
      }
    }
    const { difference } = bootstrap({ words, errors: [a, b] }, { resamples: 400, seed: trial });
    if (difference.low <= -0.05 && -0.05 <= difference.high) covered += 1;
  }
  // 95% of 200 is 190; the binomial spread (sd about 3) and the bootstrap's own error allow a margin
  assert.ok(covered >= 180 && covered <= 199, `covered ${covered} of ${trials}`);
});

test('the sign test is the exact two-sided binomial tail', () => {
  const binomialTail = (n, m) => {
    let total = 0;
    let term = 1;
    for (let k = 0; k <= m; k += 1) {
      total += term;
      term = (term * (n - k)) / (k + 1);
    }
    return total / 2 ** n;
  };
  const cases = [[[1, 2, 3, 0], [0, 0, 0, 1]], [[0, 0, 0], [0, 0, 0]], [Array(30).fill(1), [...Array(22).fill(0), ...Array(8).fill(2)]]];
  for (const [a, b] of cases) {
    const result = signTest(a, b);
    const n = result.firstBetter + result.secondBetter;
    const expected = n === 0 ? 1 : Math.min(1, 2 * binomialTail(n, Math.min(result.firstBetter, result.secondBetter)));
    assert.ok(Math.abs(result.pValue - expected) < 1e-12, `${result.pValue} ${expected}`);
  }
  // large counts stay finite in log space
  const big = signTest(new Float64Array(20000).fill(1), Float64Array.from({ length: 20000 }, (_, k) => (k % 3 === 0 ? 2 : 0)));
  assert.ok(big.pValue >= 0 && big.pValue < 1e-100);
});

test('the matched-pairs test is the paired z test of the error differences', () => {
  const a = [3, 1, 4, 1, 5, 9, 2, 6];
  const b = [2, 1, 3, 0, 5, 7, 2, 4];
  const d = b.map((value, k) => value - a[k]);
  const mean = d.reduce((x, y) => x + y) / d.length;
  const sd = Math.sqrt(d.reduce((x, y) => x + (y - mean) ** 2, 0) / (d.length - 1));
  const result = matchedPairsTest(a, b);
  assert.ok(Math.abs(result.z - mean / (sd / Math.sqrt(d.length))) < 1e-12);
  // two-sided normal tails at known points
  for (const [z, p] of [[1.959963985, 0.05], [2.575829304, 0.01], [0, 1]]) {
    const n = 10000;
    const shifted = matchedPairsTest(new Float64Array(n), Float64Array.from({ length: n }, (_, k) => (k % 2 === 0 ? 1 : -1) + z / Math.sqrt(n)));
    assert.ok(Math.abs(shifted.pValue - p) < 1e-3 * Math.max(p, 0.01), `z ${z}: ${shifted.pValue}`);
  }
  assert.deepEqual(matchedPairsTest([1, 1], [1, 1]), { meanDifference: 0, standardError: 0, z: 0, pValue: 1 });
  assert.equal(matchedPairsTest([1, 1], [0, 0]).pValue, 0);
});

test('compareSystems checks its arguments and answers the same from the pool', async () => {
  const refs = ['a b c', 'd e f', 'g h'];
  const a = ['a x c', 'd e f', 'g'];
  const b = ['a b c', 'D E F', 'g h h'];
  const direct = compareSystems(refs, a, b, { normalize: { lowercase: true }, seed: 3 });
  assert.deepEqual(direct.signTest, { firstBetter: 0, secondBetter: 1, ties: 2, pValue: 1 });
  assert.equal(direct.systems[1].errors, 1);
  assert.equal(direct.normalization.lowercase, true);
  const pool = createPool({ threads: 1 });
  try {
    assert.deepEqual(await pool.compareSystems(refs, a, b, { normalize: { lowercase: true }, seed: 3 }), direct);
  } finally {
    await pool.close();
  }
  assert.throws(() => compareSystems(refs, a, ['x']), /compareSystems: hypsB must be an array of the length of refs \(3\)/);
  assert.throws(() => compareSystems(refs, a, b, { bootstrap: -1 }), RangeError);
  assert.throws(() => compareSystems(refs, a, b, { alpha: 1 }), /unknown option "alpha"/);
  assert.deepEqual(compareSystems(refs, a, b, { bootstrap: 0, normalize: { lowercase: true } }).difference, { wer: direct.difference.wer });
});
