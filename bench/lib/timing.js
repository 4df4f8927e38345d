'use strict';

// Timing helpers shared by the benchmarks: the median of samples, and the
// time per item of a body repeated for at least 20 ms.

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Nanoseconds per pair of one run of `body` over `count` pairs, repeated
// until at least 20 ms have passed, from a collected heap when the process
// runs with --expose-gc.
function timePerPair(body, count) {
  if (global.gc) global.gc();
  let repeats = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  do {
    body();
    repeats += 1;
    elapsed = process.hrtime.bigint() - start;
  } while (elapsed < 20_000_000n);
  return Number(elapsed) / (repeats * count);
}

module.exports = { median, timePerPair };
