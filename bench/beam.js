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
const { seededRandom } = require('../test/js/fixtures/seeded-random');
const { makeInput, numberedIndexMap } = require('../test/js/beam-search-fixtures');

const SIZES = [1000, 10000, 100000];
const BEAM_SIZES = [10, 100, 1000];
const ROOT = path.join(__dirname, '..');
const CORE_BUILD = path.join(ROOT, 'build', 'bench');
const CORE_BENCH = path.join(CORE_BUILD, 'bench', 'native', process.platform === 'win32' ? 'beam_core_bench.exe' : 'beam_core_bench');

// A reference of about `length` code points made of "<word>" segments, and a
// hypothesis made from it with letter substitutions and word deletions and
// insertions, as a recogniser's output would differ from a transcript. The
// caller's preparation is imitated: types 0 for "<" and ">", 1 for
// consonants and 2 for vowels; letters mapped, delimiters not; backtrace nodes
// in a band of 5 around the true correspondence of the two texts; an
// unambiguous match at the end of every 40th unchanged word.
function makeDocument(length, seed) {
  const random = seededRandom(seed);
  const letters = 'abcdefghijklmnopqrstuvwxyz';
  const word = () => {
    let w = '';
    for (let n = 2 + Math.floor(random() * 6); n > 0; n--) w += letters[Math.floor(random() * 26)];
    return w;
  };
  const ref = [];
  const hyp = [];
  const correspondence = []; // per hypothesis position, the matching reference position
  const unambiguousMatches = [];
  let unchangedWords = 0;
  while (ref.length < length) {
    const w = `<${word()}>`;
    const start = ref.length;
    ref.push(...w);
    const roll = random();
    if (roll < 0.04) continue; // deleted word
    if (roll < 0.08) {
      for (const c of `<${word()}>`) {
        hyp.push(c);
        correspondence.push(start - 1);
      }
    }
    let changed = false;
    for (let i = 0; i < w.length; i++) {
      let c = w[i];
      if (c !== '<' && c !== '>' && random() < 0.05) {
        c = letters[Math.floor(random() * 26)];
        changed = true;
      }
      hyp.push(c);
      correspondence.push(start + i);
    }
    if (!changed && ++unchangedWords % 40 === 0) unambiguousMatches.push([hyp.length - 1, ref.length - 1]);
  }
  const type = (c) => (c === '<' || c === '>' ? 0 : 'aeiou'.includes(c) ? 2 : 1);
  const backtraceNodeSet = new Set();
  backtraceNodeSet.add([-1, -1]);
  for (let h = -1; h < hyp.length; h++) {
    const r = h < 0 ? -1 : correspondence[h];
    for (let d = -2; d <= 2; d++) {
      if (r + d >= -1 && r + d < ref.length) backtraceNodeSet.add([h, r + d]);
    }
  }
  return makeInput(ref.join(''), hyp.join(''), {
    charType: type,
    indexMap: numberedIndexMap,
    backtraceNodeSet,
    unambiguousMatches,
  });
}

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
  const { referenceBeamSearch } = require('../test/js/beam-search-reference');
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

module.exports = { makeDocument };
