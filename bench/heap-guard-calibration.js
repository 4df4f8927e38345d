'use strict';

// Measures how close the package's heap guard lets a matrix call come to the
// heap limit, and checks that nothing it accepts dies: for each heap limit
// (--max-old-space-size), result shape and backtrace setting it finds, each
// in fresh processes, the largest size the guard accepts, runs that call on
// the raw module, and then raises the size until the raw module dies of heap
// exhaustion (bisected to half a per cent). About an hour for all heaps;
// `node bench/heap-guard-calibration.js 128 256` limits it to those heaps,
// CALIBRATION_SHAPES=square,wide to those shapes.
//
// Columns: heap (MB), shape, backtrace, the guard's largest accepted size n,
// whether that call completed, the smallest size that died, and the
// guard's share of it (accepted cells / cells that died): how early it
// refuses; and the modelled bytes of the size that died over what the
// guard counted as free for results just before that call (the guard accepts
// while bytes x HEAP_SHARE_FACTOR + HEAP_RESERVE_BYTES <= free, so every
// figure must stay above what the two constants allow). A "no" in
// "completed" is a fault of the guard. A shape whose rows reach the longest
// array a result may hold (2^25 cells) is refused by the module itself
// before the heap runs out: "dies at n" then reads "refused at n", the
// first size tried above the largest accepted, and the two ratios are left
// out.

const { spawnSync } = require('node:child_process');
const path = require('node:path');

const rawPath = process.env.SORVIK_NATIVE_BINARY || path.join(__dirname, '..', 'build', 'Release', 'sorvik_native.node');

// rows and cols (hyp and ref lengths plus one) of a shape at size n.
// "wide" is four very long rows; "one long row" a single one.
const SHAPES = {
  square: (n) => [n, n],
  wide: (n) => [4, n * 64],
  'one long row': (n) => [1, n * 64],
  narrow: (n) => [n * 64, 40],
  column: (n) => [n * 1024, 2],
  'half-page rows': (n) => [n, 10750],
  'page rows': (n) => [n, 16381],
};

function child() {
  const [, , , shape, mode, sizeText, backtraceText] = process.argv;
  const guard = require('../lib/matrix-guard');
  const backtrace = backtraceText === 'true';
  const matrices = backtrace ? 2 : 1;
  const fits = (n) => {
    const [rows, cols] = SHAPES[shape](n);
    if (guard.arrayLimitRefusal(cols - 1, rows - 1) !== null) return false;
    return guard.judge(guard.resultBytes(cols - 1, rows - 1, matrices, 0)).fits;
  };
  if (mode === 'largest') {
    let lo = 1;
    let hi = 2;
    while (fits(hi)) hi *= 2;
    while (hi - lo > 1) {
      const mid = Math.floor((lo + hi) / 2);
      if (fits(mid)) lo = mid;
      else hi = mid;
    }
    console.log(JSON.stringify({ largest: lo }));
    return;
  }
  const raw = require(rawPath);
  const [rows, cols] = SHAPES[shape](Number(sizeText));
  const ref = 'a'.repeat(cols - 1);
  const hyp = 'b'.repeat(rows - 1);
  // What the guard would count as free for this call, printed before the
  // call that may die.
  console.log(JSON.stringify({ free: guard.heapHeadroom().free, bytes: guard.resultBytes(cols - 1, rows - 1, matrices, 0) }));
  let result;
  try {
    result = raw.computeLevenshteinDistanceMatrix(ref, hyp, backtrace);
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
    console.log(JSON.stringify({ refused: true }));
    return;
  }
  console.log(JSON.stringify({ completed: (backtrace ? result.scoreMatrix : result).length === rows }));
}

function run(heap, shape, mode, n, backtrace) {
  const args = heap === 'default' ? [] : [`--max-old-space-size=${heap}`];
  const result = spawnSync(process.execPath, [...args, __filename, 'child', shape, mode, String(n), String(backtrace)], {
    encoding: 'utf8',
    maxBuffer: 1 << 20,
  });
  const lines = result.stdout.trim().split('\n');
  const first = JSON.parse(lines[0]);
  if (result.status !== 0) return { ...first, died: true, status: result.status, signal: result.signal };
  return { ...first, ...JSON.parse(lines[lines.length - 1]) };
}

function calibrate(heap, shape, backtrace) {
  const { largest } = run(heap, shape, 'largest', 0, backtrace);
  const accepted = run(heap, shape, 'call', largest, backtrace);
  const completed = accepted.completed === true;
  // Raise the size until the call dies, then bisect between.
  let ok = largest;
  let step = Math.max(1, Math.ceil(largest * 0.01));
  let dead = null;
  let death = null;
  while (dead === null) {
    const n = ok + step;
    const attempt = run(heap, shape, 'call', n, backtrace);
    if (attempt.refused) return { largest, completed, refused: n };
    if (attempt.died) {
      dead = n;
      death = attempt;
    } else {
      ok = n;
      step *= 2;
    }
  }
  while (dead - ok > Math.max(1, Math.floor(ok * 0.005))) {
    const mid = Math.floor((ok + dead) / 2);
    const attempt = run(heap, shape, 'call', mid, backtrace);
    if (attempt.died) {
      dead = mid;
      death = attempt;
    } else ok = mid;
  }
  const cells = (n) => SHAPES[shape](n).reduce((a, b) => a * b, 1);
  return { largest, completed, dead, share: cells(largest) / cells(dead), deadShare: death.bytes / death.free };
}

function main() {
  const heaps = process.argv.length > 2 ? process.argv.slice(2) : ['128', '256', '512', '1024', '2048', 'default'];
  const only = process.env.CALIBRATION_SHAPES;
  const shapes = only ? only.split(',') : Object.keys(SHAPES);
  console.log('heap MB | shape | backtrace | guard accepts n | completed | dies at n | accepted / dying cells | dying bytes / free');
  for (const heap of heaps) {
    for (const shape of shapes) {
      for (const backtrace of [false, true]) {
        const r = calibrate(heap, shape, backtrace);
        const end =
          r.refused !== undefined
            ? `refused at ${r.refused} | - | -`
            : `${r.dead} | ${r.share.toFixed(3)} | ${r.deadShare.toFixed(3)}`;
        console.log(`${heap} | ${shape} | ${backtrace} | ${r.largest} | ${r.completed ? 'yes' : 'NO'} | ${end}`);
      }
    }
  }
}

if (process.argv[2] === 'child') child();
else main();
