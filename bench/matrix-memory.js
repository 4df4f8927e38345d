'use strict';

// Peak memory of one 3000 x 3000 call with backtrace, against the size of the
// two matrices it returns. Each measurement runs in a fresh process: after a
// small warm-up call and a full collection, it records the resident set size,
// makes the call while keeping the result, and reads the peak resident set
// size of the process (VmHWM); the matrices' size is the growth of the
// JavaScript heap that a full collection leaves while the result is alive.
// Measured for the module and for the pure-JavaScript DP.

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const { seededRandom } = require('../test/inputs/seeded-random');

const SIZE = 3000;
const MB = 1024 * 1024;

function statusKb(field) {
  const line = fs
    .readFileSync('/proc/self/status', 'utf8')
    .split('\n')
    .find((l) => l.startsWith(`${field}:`));
  return line === undefined ? NaN : Number(line.split(/\s+/)[1]);
}

function text(n, seed) {
  const random = seededRandom(seed);
  let result = '';
  for (let k = 0; k < n; k++) result += 'abcdefgh<> '[Math.floor(random() * 11)];
  return result;
}

function child(variant) {
  const native = require('..');
  const { distanceMatrix } = require('./lib/js-distance-matrix');
  const compute =
    variant === 'module'
      ? (ref, hyp) => native.computeSorvikDistanceMatrix(ref, hyp, true)
      : (ref, hyp) => distanceMatrix(ref, hyp, true, true);
  const ref = text(SIZE, 1);
  const hyp = text(SIZE, 2);
  compute(ref.slice(0, 50), hyp.slice(0, 50));
  global.gc();
  const rssBefore = process.memoryUsage().rss;
  const heapBefore = process.memoryUsage().heapUsed;
  const result = compute(ref, hyp);
  const peakKb = statusKb('VmHWM');
  global.gc();
  const heapAfter = process.memoryUsage().heapUsed;
  if (result.scoreMatrix.length !== SIZE + 1) throw new Error('wrong result');
  process.stdout.write(
    JSON.stringify({ peakGrowth: peakKb * 1024 - rssBefore, matrices: heapAfter - heapBefore }),
  );
}

function measure(variant) {
  const run = spawnSync(process.execPath, ['--expose-gc', __filename, '--child', variant], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${variant}: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

const childArgument = process.argv.indexOf('--child');
if (childArgument > 0) {
  child(process.argv[childArgument + 1]);
} else {
  console.log(`${SIZE} x ${SIZE} with backtrace: peak RSS growth during the call / size of the two matrices`);
  for (const variant of ['module', 'pure-js']) {
    const { peakGrowth, matrices } = measure(variant);
    console.log(
      `${variant.padEnd(8)} peak growth ${(peakGrowth / MB).toFixed(1).padStart(6)} MB, ` +
        `matrices ${(matrices / MB).toFixed(1).padStart(6)} MB, ratio ${(peakGrowth / matrices).toFixed(2)}`,
    );
  }
}
