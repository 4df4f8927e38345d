'use strict';

// Timing helpers of the benchmarks: the median of a list, and the time per
// pair of a batch of calls, repeated until enough time has passed for the
// clock's resolution not to matter.

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Nanoseconds per pair of wall time (ns) and of the process's CPU time,
// every thread's (cpuNs), of one run of `body` over `count` pairs, repeated
// until at least `minimumNs` (default 20 ms) have passed; from a collected
// heap when --expose-gc allows it.
function timesPerPair(body, count, minimumNs = 20_000_000n) {
  if (global.gc) global.gc();
  let repeats = 0;
  const cpuStart = process.cpuUsage();
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  do {
    body();
    repeats += 1;
    elapsed = process.hrtime.bigint() - start;
  } while (elapsed < minimumNs);
  const cpu = process.cpuUsage(cpuStart);
  return { ns: Number(elapsed) / (repeats * count), cpuNs: ((cpu.user + cpu.system) * 1000) / (repeats * count) };
}

// The wall time alone of timesPerPair.
function timePerPair(body, count, minimumNs = 20_000_000n) {
  return timesPerPair(body, count, minimumNs).ns;
}

module.exports = { median, timePerPair, timesPerPair };
