'use strict';

// Error rates (WER and CER with S, D, I) per sentence pair, side by side in
// one run:
//   errorRates: the package's call on the two strings;
//   errorRates on token arrays: the same words handed over as arrays;
//   python-Levenshtein: editops on the same pairs in one Python process
//     (python3-levenshtein; skipped when it is not installed);
//   matrices: the first implementation (full JavaScript matrices, test/reference/).
// Each figure is the median over rounds of the time per pair of about 10,000
// pairs (passes over all of them; Python: the median pass of as many); the
// rounds take the variants in turn. Then a long transcript:
// 10,000 words a side, time and peak memory of WER + CER, in its own process.
// The pairs are the sentences of the recogniser and OCR corpus of
// test/corpus when it is there, generated sentence pairs otherwise.
// Usage: node bench/error-rates.js [--rounds 9]

const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { errorRates } = require('..');
const matrixErrorRates = require('../test/reference/matrix-error-rates').errorRates;
const { splitWords } = require('../lib/words');
const { seededRandom } = require('../test/inputs/seeded-random');

const roundsArgument = process.argv.indexOf('--rounds');
const ROUNDS = roundsArgument > 0 ? Number(process.argv[roundsArgument + 1]) : 9;
const PYTHON = ['/usr/bin/python3', 'python3'];

// Words of English-like lengths (about 5 letters) and a hypothesis from the
// reference by word edits and a few letter edits, as a recogniser errs.
function vocabulary(random, size) {
  const letters = 'etaoinshrdlcumwfgypbvkjxqz';
  return Array.from({ length: size }, () => {
    const length = 1 + Math.floor(random() * 9);
    let word = '';
    for (let k = 0; k < length; k += 1) word += letters[Math.floor(random() * random() * letters.length)];
    return word;
  });
}

function hypothesisOf(random, words, dictionary, rate) {
  const out = [];
  for (const word of words) {
    const u = random();
    if (u >= rate) out.push(word);
    else if (u < rate * 0.4) out.push(dictionary[Math.floor(random() * dictionary.length)]);
    else if (u < rate * 0.6) out.push(`${word.slice(0, -1)}${'aeiou'[Math.floor(random() * 5)]}`);
    else if (u < rate * 0.8) out.push(word, dictionary[Math.floor(random() * dictionary.length)]);
  }
  return out;
}

function generatedPairs(count) {
  const random = seededRandom(2026);
  const dictionary = vocabulary(random, 5000);
  const pairs = [];
  for (let k = 0; k < count; k += 1) {
    const length = 3 + Math.floor(random() * 58);
    const words = Array.from({ length }, () => dictionary[Math.floor(random() * dictionary.length)]);
    pairs.push([words.join(' '), hypothesisOf(random, words, dictionary, 0.05 + random() * 0.3).join(' ')]);
  }
  return pairs;
}

// The committed corpus of real recogniser and OCR output: its sentence pairs
// (3 to 60 words), or null when it is not there.
function corpusPairs() {
  const dir = path.join(__dirname, '..', 'test', 'corpus');
  if (!fs.existsSync(path.join(dir, 'read-corpus.js'))) return null;
  const { readCorpus } = require(path.join(dir, 'read-corpus'));
  return ['asr.tsv', 'ocr.tsv'].flatMap(readCorpus).map(({ ref, hyp }) => [ref, hyp]);
}

// Seconds per pair of `passes` passes over the pairs (enough work per
// figure that a busy machine's bursts average out).
function timePerPair(pairs, score, passes) {
  global.gc?.();
  const start = process.hrtime.bigint();
  for (let pass = 0; pass < passes; pass += 1) {
    for (const [ref, hyp] of pairs) score(ref, hyp);
  }
  return Number(process.hrtime.bigint() - start) / 1e9 / pairs.length / passes;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function python(pairs, repeat) {
  for (const command of PYTHON) {
    const run = spawnSync(command, [path.join(__dirname, 'lib', 'editops-error-rates.py')], {
      input: JSON.stringify({ pairs, repeat }),
      encoding: 'utf8',
      maxBuffer: 1 << 26,
    });
    if (run.status === 0) return JSON.parse(run.stdout);
  }
  return null;
}

function sentencePairs() {
  const corpus = corpusPairs();
  const pairs = corpus || generatedPairs(2000);
  const words = pairs.map(([ref]) => splitWords(ref).words.length);
  console.log(
    `${pairs.length} pairs (${corpus ? 'recogniser and OCR sentences of test/corpus' : 'generated'}), ` +
      `${Math.min(...words)} to ${Math.max(...words)} reference words, ` +
      `${Math.round(pairs.reduce((sum, [ref]) => sum + ref.length, 0) / pairs.length)} characters on average\n`,
  );
  const tokenPairs = pairs.map(([ref, hyp]) => [ref.split(/\s+/u).filter(Boolean), hyp.split(/\s+/u).filter(Boolean)]);
  const usable = pairs.filter(([ref, hyp]) => Array.from(ref).length <= 2000 && Array.from(hyp).length <= 2000);
  // About 10,000 pairs per figure of the fast variants.
  const passes = Math.max(1, Math.round(10000 / pairs.length));
  const variants = {
    errorRates: () => timePerPair(pairs, (ref, hyp) => errorRates(ref, hyp), passes),
    'errorRates on token arrays': () => timePerPair(tokenPairs, (ref, hyp) => errorRates(ref, hyp), passes),
    'python-Levenshtein editops': () => {
      const result = python(pairs, passes);
      return result === null ? NaN : result.secondsPerPair;
    },
    'first implementation (matrices)': () =>
      timePerPair(usable, (ref, hyp) => matrixErrorRates(ref, hyp), Math.max(1, Math.round(passes / 5))),
  };
  for (const score of Object.values(variants)) score();
  const times = Object.fromEntries(Object.keys(variants).map((name) => [name, []]));
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const [name, score] of Object.entries(variants)) times[name].push(score());
  }
  const own = median(times.errorRates);
  console.log('| variant | µs per pair | errorRates / variant |');
  console.log('| --- | ---: | ---: |');
  for (const name of Object.keys(variants)) {
    const t = median(times[name]);
    console.log(`| ${name} | ${Number.isNaN(t) ? 'n/a' : (t * 1e6).toFixed(2)} | ${Number.isNaN(t) ? 'n/a' : (own / t).toFixed(3)} |`);
  }
  // The same totals of edits (their split between S, D and I may differ
  // between two optimal alignments).
  const checked = python(pairs, 1);
  if (checked !== null) {
    let words = 0;
    let characters = 0;
    for (const [ref, hyp] of pairs) {
      const { wer, cer } = errorRates(ref, hyp);
      words += wer.substitutions + wer.deletions + wer.insertions;
      characters += cer.substitutions + cer.deletions + cer.insertions;
    }
    const [ws, wd, wi, , cs, cd, ci] = checked.totals;
    console.log(`\nedits summed over the pairs: words ${words} (python ${ws + wd + wi}), characters ${characters} (python ${cs + cd + ci})`);
    if (words !== ws + wd + wi || characters !== cs + cd + ci) throw new Error('edit totals differ from python-Levenshtein');
  } else {
    console.log('\npython3-levenshtein not installed: its column is n/a');
  }
}

// One long transcript in this process: 10,000 words a side.
function transcript(kind) {
  const random = seededRandom(10000);
  const dictionary = vocabulary(random, 8000);
  const words = Array.from({ length: 10000 }, () => dictionary[Math.floor(random() * dictionary.length)]);
  const ref = words.join(' ');
  const hyp =
    kind === 'unrelated'
      ? Array.from({ length: 10000 }, () => dictionary[Math.floor(random() * dictionary.length)]).join(' ')
      : hypothesisOf(random, words, dictionary, 0.15).join(' ');
  global.gc?.();
  const before = process.memoryUsage.rss();
  const start = process.hrtime.bigint();
  const { wer, cer } = errorRates(ref, hyp);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const peak = process.resourceUsage().maxRSS * 1024;
  console.log(
    JSON.stringify({
      kind,
      refCodePoints: Array.from(ref).length,
      hypCodePoints: Array.from(hyp).length,
      wer: wer.rate,
      cer: cer.rate,
      seconds,
      rssBeforeBytes: before,
      peakRssBytes: peak,
    }),
  );
}

// The corpus paragraphs (200 to 500 words), against python-Levenshtein only:
// half of them are beyond the first implementation's length limit.
function paragraphPairs() {
  const dir = path.join(__dirname, '..', 'test', 'corpus');
  if (!fs.existsSync(path.join(dir, 'read-corpus.js'))) return;
  const { readCorpus } = require(path.join(dir, 'read-corpus'));
  const pairs = ['asr-long.tsv', 'ocr-long.tsv'].flatMap(readCorpus).map(({ ref, hyp }) => [ref, hyp]);
  const passes = 200;
  const own = [];
  const theirs = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    own.push(timePerPair(pairs, (ref, hyp) => errorRates(ref, hyp), passes));
    const result = python(pairs, Math.round(passes / 4));
    theirs.push(result === null ? NaN : result.secondsPerPair);
  }
  const a = median(own);
  const b = median(theirs);
  console.log(`\n${pairs.length} corpus paragraphs (200 to 500 words): errorRates ${(a * 1e6).toFixed(1)} µs per pair, ` +
    `python-Levenshtein editops ${Number.isNaN(b) ? 'n/a' : `${(b * 1e6).toFixed(1)} µs`}, ratio ${Number.isNaN(b) ? 'n/a' : (a / b).toFixed(3)}`);
}

function longTranscripts() {
  console.log('\n10,000-word transcripts, WER + CER, each in a fresh process:\n');
  console.log('| hypothesis | code points ref / hyp | WER | CER | seconds | peak RSS | RSS before the call |');
  console.log('| --- | --- | ---: | ---: | ---: | ---: | ---: |');
  for (const kind of ['recognised (15% word errors)', 'unrelated']) {
    const runs = [];
    for (let k = 0; k < 3; k += 1) {
      const child = spawnSync(process.execPath, ['--expose-gc', __filename, '--transcript', kind], { encoding: 'utf8' });
      if (child.status !== 0) throw new Error(child.stderr);
      runs.push(JSON.parse(child.stdout));
    }
    const r = runs.sort((a, b) => a.seconds - b.seconds)[1];
    const mb = (bytes) => `${(bytes / 2 ** 20).toFixed(0)} MB`;
    console.log(
      `| ${kind} | ${r.refCodePoints} / ${r.hypCodePoints} | ${(r.wer * 100).toFixed(1)}% | ${(r.cer * 100).toFixed(1)}% | ` +
        `${r.seconds.toFixed(3)} | ${mb(r.peakRssBytes)} | ${mb(r.rssBeforeBytes)} |`,
    );
  }
}

const transcriptArgument = process.argv.indexOf('--transcript');
if (transcriptArgument > 0) {
  transcript(process.argv[transcriptArgument + 1]);
} else {
  sentencePairs();
  paragraphPairs();
  longTranscripts();
}
