'use strict';

// Checks errorRates' word and character counts on every pair of the real
// recogniser and OCR corpus against two independent edit-distance libraries
// (python-Levenshtein and nltk, run by corpus-cross-check.py in one Python
// process for all pairs); skipped where no Python has both.
//
// The total S + D + I must equal the edit distance of both libraries. The
// split into S, D and I depends on how ties between optimal alignments are
// broken, and neither library breaks them in the package's order (match,
// substitution, deletion, insertion, walking back from the end), so the split
// is checked against that walk run over nltk's own matrix. The walk needs
// the whole matrix in Python, so it and nltk run for texts of at most 2000
// units a side (the Python script's own bound, NLTK_MATRIX_LIMIT); above that
// only python-Levenshtein's totals are compared. errorRates itself has no
// length limit and counts every pair.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { errorRates } = require('../../lib/error-rates');
const { readCorpus, CORPUS_FILES } = require('../corpus/read-corpus');

const SCRIPT = path.join(__dirname, 'corpus-cross-check.py');

function findPython() {
  const candidates = [process.env.PYTHON, 'python3', '/usr/bin/python3'].filter(Boolean);
  for (const python of candidates) {
    const probe = spawnSync(python, ['-c', 'import Levenshtein, nltk.metrics.distance'], { encoding: 'utf8' });
    if (probe.status === 0) return { python };
  }
  return { reason: `no Python with the Levenshtein and nltk modules (tried ${candidates.join(', ')}; Debian: python3-levenshtein python3-nltk)` };
}

const words = (text) => text.split(/\p{White_Space}+/u).filter((word) => word !== '');

const { python, reason } = findPython();

test('errorRates agrees with python-Levenshtein and nltk on every corpus pair', { skip: python ? false : reason }, (t) => {
  const pairs = CORPUS_FILES.flatMap(readCorpus);
  // Four checks per pair: words, then characters (the words joined by single spaces).
  const jobs = [];
  for (const pair of pairs) {
    const refWords = words(pair.ref);
    const hypWords = words(pair.hyp);
    jobs.push({ pair, level: 'wer', ref: refWords, hyp: hypWords });
    jobs.push({ pair, level: 'cer', ref: Array.from(refWords.join(' ')), hyp: Array.from(hypWords.join(' ')) });
  }
  const run = spawnSync(python, [SCRIPT], {
    input: JSON.stringify(jobs.map(({ ref, hyp }) => ({ ref, hyp }))),
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
  assert.equal(run.status, 0, `corpus-cross-check.py failed: ${run.stderr}`);
  const results = JSON.parse(run.stdout);
  assert.equal(results.length, jobs.length);

  let walked = 0;
  const rates = new Map();
  for (let index = 0; index < jobs.length; index += 1) {
    const { pair, level, ref, hyp } = jobs[index];
    const where = `${pair.file}:${pair.line} (${level})`;
    const key = `${pair.file}:${pair.line}`;
    if (!rates.has(key)) {
      // errorRates has no length limit: every pair, paragraphs included, is counted.
      rates.set(key, errorRates(pair.ref, pair.hyp));
    }
    const rate = rates.get(key);
    const counts = rate[level];
    const total = counts.substitutions + counts.deletions + counts.insertions;
    const expected = results[index];
    assert.equal(counts.referenceLength, ref.length, `${where}: reference length`);
    assert.equal(total, expected.levenshteinDistance, `${where}: S + D + I against Levenshtein.distance`);
    assert.equal(total, expected.editopsTotal, `${where}: S + D + I against Levenshtein.editops`);
    // Every alignment of the two texts uses each reference unit once and each hypothesis unit once.
    assert.equal(counts.deletions - counts.insertions, ref.length - hyp.length, `${where}: D - I`);
    if (expected.walk !== null) {
      assert.equal(total, expected.nltkDistance, `${where}: S + D + I against nltk edit_distance`);
      const { substitutions, deletions, insertions } = counts;
      assert.deepEqual({ substitutions, deletions, insertions }, expected.walk, `${where}: S, D, I against the walk over nltk's matrix`);
      walked += 1;
    }
  }
  t.diagnostic(`${pairs.length} pairs; ${walked} of ${jobs.length} word and character counts split-checked on nltk's matrix`);
  // Guards against a corpus that shrank or a check that stopped running.
  assert.ok(pairs.length >= 500 && walked >= 1000, `only ${pairs.length} pairs, ${walked} split checks`);
});
