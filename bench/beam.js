#!/usr/bin/env node
// The beam search: time per character of sorvikBeamSearch on document-sized
// texts (whole call), the whole call against the plain JavaScript model of
// the search on the same input, and the native core alone (time per child).
//
// Each whole-call case runs in its own process so that its peak resident
// memory can be reported; the time is the median of several whole calls,
// reading the input object included (building it in JavaScript is not). The
// core benchmark is bench/native/beam_core_bench, built here with CMake
// (build/bench, option SORVIK_BENCH) when it is missing; it generates the
// same documents in C++.
// Usage: node bench/beam.js            everything
//        node bench/beam.js 10000 100  one whole-call case
'use strict';

const { spawnSync } = require('node:child_process');
const path = require('node:path');

const fs = require('node:fs');
const { makeDocument } = require('../test/inputs/beam-search-inputs');

const SIZES = [1000, 10000, 100000];
const BEAM_SIZES = [10, 100, 1000];
const ROOT = path.join(__dirname, '..');
const CORE_BUILD = path.join(ROOT, 'build', 'bench');
const CORE_BENCH = path.join(CORE_BUILD, 'bench', 'native', process.platform === 'win32' ? 'beam_core_bench.exe' : 'beam_core_bench');

function runCase(size, beamSize) {
  const { sorvikBeamSearch } = require('..');
  const input = makeDocument(size, size);
  // The median of several timed calls, so that a busy machine disturbs the
  // figures less; the first call only warms up.
  const repetitions = beamSize >= 1000 ? 3 : Math.max(3, Math.round(100000 / size));
  sorvikBeamSearch(input, beamSize);
  let rows = 0;
  const times = [];
  for (let i = 0; i < repetitions; i++) {
    const start = process.hrtime.bigint();
    rows = sorvikBeamSearch(input, beamSize).length;
    times.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  times.sort((a, b) => a - b);
  const seconds = times[Math.floor(times.length / 2)];
  const result = {
    size,
    beamSize,
    refLength: input.refMaxIndex + 1,
    hypLength: input.hypMaxIndex + 1,
    pairs: input.backtraceNodeSet.size,
    rows,
    seconds,
    microsPerChar: (seconds * 1e6) / (input.refMaxIndex + 1),
    peakRssMb: process.resourceUsage().maxRSS / 1024,
  };
  process.stdout.write(JSON.stringify(result));
}

// Whole calls at 4,000 characters a side and beam 100, the module and the
// plain model on the same input; the model, which takes seconds, runs once.
function againstModel() {
  const { sorvikBeamSearch } = require('..');
  const { referenceBeamSearch } = require('../test/reference/beam-search');
  const input = makeDocument(4000, 4000);
  const time = (fn) => {
    const start = process.hrtime.bigint();
    const rows = fn();
    return { rows, seconds: Number(process.hrtime.bigint() - start) / 1e9 };
  };
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  sorvikBeamSearch(input, 100);
  const moduleTimes = [];
  const modelTimes = [];
  let same = true;
  for (let round = 0; round < 1; round++) {
    const model = time(() => referenceBeamSearch(input, 100));
    modelTimes.push(model.seconds);
    for (let i = 0; i < 5; i++) {
      const native = time(() => sorvikBeamSearch(input, 100));
      moduleTimes.push(native.seconds);
      same = same && JSON.stringify(native.rows) === JSON.stringify(model.rows);
    }
  }
  const a = median(moduleTimes);
  const b = median(modelTimes);
  console.log(
    `  ${input.refMaxIndex + 1} x ${input.hypMaxIndex + 1} chars, beam 100: module ${(a * 1000).toFixed(1)} ms, ` +
      `plain model ${(b * 1000).toFixed(0)} ms: ${(b / a).toFixed(1)} times faster${same ? '' : ' (RESULTS DIFFER)'}`,
  );
}

function coreBenchmark() {
  if (!fs.existsSync(CORE_BENCH)) {
    const steps = [
      ['cmake', ['-S', ROOT, '-B', CORE_BUILD, '-DSORVIK_BENCH=ON', '-DCMAKE_BUILD_TYPE=Release']],
      ['cmake', ['--build', CORE_BUILD, '--target', 'beam_core_bench', '--parallel', '4']],
    ];
    for (const [command, args] of steps) {
      const built = spawnSync(command, args, { encoding: 'utf8' });
      if (built.status !== 0) {
        console.log(`  not built (${command} ${args.join(' ')}: ${built.error ? built.error.message : built.stderr.trim()})`);
        return;
      }
    }
  }
  for (const beam of BEAM_SIZES) {
    const perChar = {};
    for (const n of SIZES) {
      const child = spawnSync(CORE_BENCH, [String(n), String(beam)], { encoding: 'utf8' });
      if (child.status !== 0) {
        console.error(child.stderr);
        process.exit(1);
      }
      const r = JSON.parse(child.stdout);
      perChar[n] = r.microsPerChar;
      console.log(
        `  beam ${String(beam).padStart(4)}  ${String(r.refLength).padStart(6)} chars: ` +
          `${r.nsPerChild.toFixed(1)} ns/child (fastest ${r.fastestNsPerChild.toFixed(1)}), ` +
          `${(r.children / r.iterations).toFixed(0)} children/iteration, ${r.microsPerChar.toFixed(2)} us/char, ` +
          `peak RSS ${r.peakRssMb.toFixed(0)} MB`,
      );
    }
    console.log(`  beam ${String(beam).padStart(4)}  100000 vs 1000 ratio: ${(perChar[100000] / perChar[1000]).toFixed(2)}`);
  }
}

function main() {
  const [size, beamSize] = process.argv.slice(2).map(Number);
  if (size) {
    runCase(size, beamSize || 100);
    return;
  }
  console.log('sorvikBeamSearch: time per reference character (whole call, input reading included)');
  for (const beam of BEAM_SIZES) {
    const perChar = {};
    const sizes = beam >= 1000 ? SIZES.slice(0, 2) : SIZES;
    for (const n of sizes) {
      const child = spawnSync(process.execPath, [__filename, String(n), String(beam)], { encoding: 'utf8' });
      if (child.status !== 0) {
        console.error(child.stderr);
        process.exit(1);
      }
      const r = JSON.parse(child.stdout);
      perChar[n] = r.microsPerChar;
      console.log(
        `  beam ${String(beam).padStart(4)}  ${String(r.refLength).padStart(6)} chars ` +
          `(${r.pairs} backtrace pairs, ${r.rows} rows): ${r.microsPerChar.toFixed(2)} us/char, ` +
          `${(r.seconds * 1000).toFixed(1)} ms, peak RSS ${r.peakRssMb.toFixed(0)} MB`,
      );
    }
    const last = sizes[sizes.length - 1];
    console.log(`  beam ${String(beam).padStart(4)}  ${last} vs 1000 ratio: ${(perChar[last] / perChar[1000]).toFixed(2)}`);
  }
  console.log('\nsorvikBeamSearch against the plain JavaScript model of the search (whole calls, one process)');
  againstModel();
  console.log('\nThe native search core alone (bench/native/beam_core_bench: median of repeated searches)');
  coreBenchmark();
}

if (require.main === module) main();
