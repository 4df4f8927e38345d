'use strict';

// Distance matrices, module against pure JavaScript, for square inputs of
// 10, 100, 1000 and 3000 tokens (a string and an array of words), both cost
// models, with and without backtrace:
//   a: the module's call, end to end;
//   b: the pure-JavaScript DP of lib/js-distance-matrix.js (same arrays);
//   c: the floor, JavaScript building the same arrays from a ready Int32Array.
// Each figure is the median, over several samples, of the time per matrix
// cell of a batch of back-to-back calls after warm-up, garbage collection
// included. Every configuration runs in its own process (so the JavaScript
// DP is compiled for that input kind alone and no heap is left over from the
// previous configuration), in rounds that measure a, b and c in turn, so that
// a change of the machine's load touches all three alike.
// Usage: node bench/distance-matrix.js [--sizes 10,100]

const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const native = require('..');
const { distanceMatrix, rowsFromCells } = require('./lib/js-distance-matrix');
const { seededRandom } = require('../test/inputs/seeded-random');

const sizesArgument = process.argv.indexOf('--sizes');
const SIZES =
  sizesArgument > 0 ? process.argv[sizesArgument + 1].split(',').map(Number) : [10, 100, 1000, 3000];

// A reference of n tokens and a hypothesis made from it by random edits, as an
// aligner sees them: mostly matching, with the delimiters among the tokens.
function inputs(n, kind) {
  const random = seededRandom(n * 7 + (kind === 'words' ? 1 : 0));
  const letters = 'abcdefghijklmnopqrstuvwxyz<> é';
  const vocabulary = Array.from({ length: 300 }, (_, k) => `w${k.toString(36)}${'xyz'[k % 3]}`);
  vocabulary.push('<', '>');
  const pick = () =>
    kind === 'words'
      ? vocabulary[Math.floor(random() * vocabulary.length)]
      : letters[Math.floor(random() * letters.length)];
  const ref = Array.from({ length: n }, pick);
  const hyp = ref.map((token) => (random() < 0.2 ? pick() : token));
  return kind === 'words' ? { ref, hyp } : { ref: ref.join(''), hyp: hyp.join('') };
}

function flat(matrix) {
  const cells = new Int32Array(matrix.length * matrix[0].length);
  let k = 0;
  for (const row of matrix) {
    for (const value of row) cells[k++] = value;
  }
  return cells;
}

// Each variant starts each round from a collected heap (when run with
// --expose-gc, as bench/run.js does) and warms up for a fixed time (at least
// one call), long enough for the optimising compiler to have taken the small
// cases; then its samples are taken back to back, so the garbage collector
// works as it does under sustained calls.
function plan(cells) {
  if (cells >= 5e6) return { rounds: 3, warmupMs: 0, samples: 2, batch: 1 };
  if (cells >= 5e5) return { rounds: 3, warmupMs: 100, samples: 5, batch: 3 };
  return { rounds: 3, warmupMs: 100, samples: 5, batch: Math.ceil(5e5 / cells) };
}

function samplesOf(call, cells, { warmupMs, samples, batch }) {
  if (typeof global.gc === 'function') global.gc();
  const warmupEnd = process.hrtime.bigint() + BigInt(warmupMs * 1e6);
  do call();
  while (process.hrtime.bigint() < warmupEnd);
  const times = [];
  let keep = null;
  for (let s = 0; s < samples; s++) {
    const start = process.hrtime.bigint();
    for (let k = 0; k < batch; k++) keep = call();
    times.push(Number(process.hrtime.bigint() - start) / batch / cells);
  }
  if (keep === null) throw new Error('nothing measured');
  return times;
}

// Median ns per cell of each of `calls`, over all rounds.
function nsPerCell(calls, cells) {
  const settings = plan(cells);
  const times = calls.map(() => []);
  for (let round = 0; round < settings.rounds; round++) {
    for (let k = 0; k < calls.length; k++) {
      const v = (round + k) % calls.length;
      times[v].push(...samplesOf(calls[v], cells, settings));
    }
  }
  return times.map((list) => list.sort((x, y) => x - y)[Math.floor(list.length / 2)]);
}

// Measures one configuration in this process and prints its figures as JSON.
function measureConfiguration({ n, kind, model, backtrace }) {
  const { ref, hyp } = inputs(n, kind);
  const fn = model === 'sorvik' ? native.computeSorvikDistanceMatrix : native.computeLevenshteinDistanceMatrix;
  const expected = fn(ref, hyp, backtrace);
  assert.deepStrictEqual(distanceMatrix(ref, hyp, model === 'sorvik', backtrace), expected);
  const score = backtrace ? expected.scoreMatrix : expected;
  const height = score.length;
  const width = score[0].length;
  const scoreCells = flat(score);
  const codeCells = backtrace ? flat(expected.backtraceMatrix) : null;
  const [a, b, c] = nsPerCell(
    [
      () => fn(ref, hyp, backtrace),
      () => distanceMatrix(ref, hyp, model === 'sorvik', backtrace),
      backtrace
        ? () => ({
            scoreMatrix: rowsFromCells(scoreCells, height, width),
            backtraceMatrix: rowsFromCells(codeCells, height, width),
          })
        : () => rowsFromCells(scoreCells, height, width),
    ],
    height * width,
  );
  process.stdout.write(JSON.stringify({ a, b, c }));
}

const childArgument = process.argv.indexOf('--configuration');
if (childArgument > 0) {
  measureConfiguration(JSON.parse(process.argv[childArgument + 1]));
  process.exit(0);
}

const rows = [];
for (const n of SIZES) {
  for (const kind of ['chars', 'words']) {
    for (const model of ['levenshtein', 'sorvik']) {
      for (const backtrace of [false, true]) {
        const configuration = { n, kind, model, backtrace };
        const run = spawnSync(
          process.execPath,
          ['--expose-gc', __filename, '--configuration', JSON.stringify(configuration)],
          { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] },
        );
        if (run.status !== 0) throw new Error(`configuration ${JSON.stringify(configuration)} failed`);
        const { a, b, c } = JSON.parse(run.stdout);
        rows.push({ n, kind, model, backtrace, a, b, c });
        console.log(
          [
            `${n}`.padStart(5),
            kind.padEnd(6),
            model.padEnd(12),
            (backtrace ? 'backtrace' : 'score').padEnd(10),
            a.toFixed(2).padStart(8),
            b.toFixed(2).padStart(8),
            c.toFixed(2).padStart(8),
            (a / b).toFixed(2).padStart(6),
            (a / c).toFixed(2).padStart(6),
          ].join(' '),
        );
      }
    }
  }
}
console.log('\ncolumns: n, input, model, matrices, ns/cell of a (module), b (pure JS DP), c (floor), a/b, a/c');

// The largest ratio of the rows each target concerns.
const TARGETS = [
  { n: 1000, backtrace: false, ratio: 'a/c', limit: 1.3 },
  { n: 1000, backtrace: false, ratio: 'a/b', limit: 0.9 },
  { n: 1000, backtrace: true, ratio: 'a/b', limit: 1.0 },
  { n: 1000, backtrace: true, ratio: 'a/c', limit: 1.6 },
  { n: 3000, backtrace: false, ratio: 'a/b', limit: 1.0 },
  { n: 3000, backtrace: true, ratio: 'a/b', limit: 1.0 },
  { n: 100, ratio: 'a/b', limit: 0.8 },
  { n: 10, ratio: 'a/b', limit: 2.5 },
];
console.log('\ntargets (worst row of each):');
for (const target of TARGETS) {
  const concerned = rows.filter(
    (row) => row.n === target.n && (target.backtrace === undefined || row.backtrace === target.backtrace),
  );
  if (concerned.length === 0) continue;
  const worst = Math.max(...concerned.map((row) => (target.ratio === 'a/b' ? row.a / row.b : row.a / row.c)));
  const matrices = target.backtrace === undefined ? 'all' : target.backtrace ? 'backtrace' : 'score';
  console.log(
    `  ${String(target.n).padStart(4)} ${matrices.padEnd(9)} ${target.ratio} <= ${target.limit.toFixed(1)}: ` +
      `worst ${worst.toFixed(2)} ${worst <= target.limit ? 'met' : 'MISSED'}`,
  );
}
