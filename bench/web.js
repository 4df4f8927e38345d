'use strict';

// The web entry (sorvik_native/web, the WebAssembly build) against the
// native package, and its distance against fastest-levenshtein (pure
// JavaScript), side by side in one process on the same inputs:
//   the size of the .wasm and of the ES module, raw, gzip and brotli;
//   errorRates per pair on the corpus's sentence pairs (asr.tsv, ocr.tsv)
//   and on seeded errorful paragraphs of 200 words;
//   levenshteinDistance at 1,000 and 10,000 characters (random letters);
//   align per pair on the corpus's sentence pairs.
// Each time is the median (and, after it, the minimum) over rounds of the
// time per pair of a batch after warm-up; each round measures every side
// in turn, so that a change of the machine's load touches all alike. Results
// are checked equal. Skipped, with a message, without the web build ("npm
// run build:web").
// Usage: node bench/web.js [--rounds 11]

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { distance: fastestDistance } = require('fastest-levenshtein');
const native = require('..');
const { readCorpus } = require('../test/corpus/read-corpus');
const { errorfulPair } = require('../test/inputs/errorful-text');
const { seededRandom } = require('../test/inputs/seeded-random');
const { median, timePerPair } = require('./lib/timing');

const roundsArgument = process.argv.indexOf('--rounds');
const ROUNDS = roundsArgument > 0 ? Number(process.argv[roundsArgument + 1]) : 11;
const DIST = path.join(__dirname, '..', 'web', 'dist');

// Microseconds per pair, each batch repeated for at least 30 ms.
const microsecondsPerPair = (body, count) => timePerPair(body, count, 30_000_000n) / 1000;

function sizes() {
  console.log('| file | bytes | gzip | brotli |');
  console.log('| --- | ---: | ---: | ---: |');
  for (const name of ['sorvik_web.wasm', 'engine.mjs']) {
    const bytes = fs.readFileSync(path.join(DIST, name));
    const gzip = zlib.gzipSync(bytes, { level: 9 }).length;
    const brotli = zlib.brotliCompressSync(bytes).length;
    console.log(`| web/dist/${name} | ${bytes.length} | ${gzip} | ${brotli} |`);
  }
}

function randomString(random, length) {
  let text = '';
  for (let i = 0; i < length; i++) text += String.fromCharCode(97 + Math.floor(random() * 26));
  return text;
}

/** Times each side's `run(pairs)` over rounds; prints medians, minimums and ratios to the first side. */
function compare(name, pairs, sides) {
  const outcomes = sides.map((side) => JSON.stringify(side.check(pairs)));
  for (const outcome of outcomes.slice(1)) assert.equal(outcome, outcomes[0], `${name}: results differ`);
  const times = sides.map(() => []);
  for (let round = 0; round < ROUNDS + 1; round += 1) {
    sides.forEach((side, k) => {
      const time = microsecondsPerPair(() => side.run(pairs), pairs.length);
      if (round > 0) times[k].push(time);
    });
  }
  const base = median(times[0]);
  const cells = sides.map((side, k) => {
    const m = median(times[k]);
    const ratio = k === 0 ? '' : `, ${(m / base).toFixed(2)}x`;
    return `${side.name} ${m.toFixed(1)} µs (min ${Math.min(...times[k]).toFixed(1)}${ratio})`;
  });
  console.log(`| ${name} | ${cells.join(' | ')} |`);
}

let sink = 0;

async function main() {
  if (!['sorvik_web.wasm', 'engine.mjs'].every((name) => fs.existsSync(path.join(DIST, name)))) {
    console.log('skipped: the web build is absent; run "npm run build:web" (needs emscripten) first');
    return;
  }
  const web = await import(path.join(__dirname, '..', 'web', 'index.mjs'));
  await web.init();

  console.log('### Size\n');
  sizes();

  console.log(`\n### Time per pair (median of ${ROUNDS} rounds; ratio: time over the first column's)\n`);
  console.log('| case | first | second | third |');
  console.log('| --- | --- | --- | --- |');
  const sentences = ['asr.tsv', 'ocr.tsv'].flatMap((file) => readCorpus(file)).map(({ ref, hyp }) => [ref, hyp]);
  const paragraphs = [];
  for (let seed = 1; seed <= 20; seed += 1) paragraphs.push(errorfulPair(seed, 200, 0.15));
  const rates = (api) => ({
    name: api === native ? 'native' : 'web',
    check: (pairs) => pairs.map(([ref, hyp]) => api.errorRates(ref, hyp)),
    run: (pairs) => {
      for (const [ref, hyp] of pairs) sink += api.errorRates(ref, hyp).wer.rate;
    },
  });
  compare(`errorRates, ${sentences.length} corpus sentences`, sentences, [rates(native), rates(web)]);
  compare('errorRates, 20 paragraphs of 200 words', paragraphs, [rates(native), rates(web)]);

  const distance = (name, fn) => ({
    name,
    check: (pairs) => pairs.map(([ref, hyp]) => fn(ref, hyp)),
    run: (pairs) => {
      for (const [ref, hyp] of pairs) sink += fn(ref, hyp);
    },
  });
  for (const [length, count] of [
    [1000, 20],
    [10000, 2],
  ]) {
    const random = seededRandom(length);
    const pairs = [];
    for (let k = 0; k < count; k += 1) pairs.push([randomString(random, length), randomString(random, length)]);
    compare(`levenshteinDistance, ${length.toLocaleString('en')} characters`, pairs, [
      distance('fastest-levenshtein', fastestDistance),
      distance('native', native.levenshteinDistance),
      distance('web', web.levenshteinDistance),
    ]);
  }

  const aligned = (api) => ({
    name: api === native ? 'native' : 'web',
    check: (pairs) => pairs.slice(0, 50).map(([ref, hyp]) => api.align(ref, hyp)),
    run: (pairs) => {
      for (const [ref, hyp] of pairs) sink += api.align(ref, hyp).length;
    },
  });
  compare(`align, ${sentences.length} corpus sentences`, sentences, [aligned(native), aligned(web)]);
  if (sink === 0.5) console.log('');
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
