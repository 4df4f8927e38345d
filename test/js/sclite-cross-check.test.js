'use strict';

// Checks the test-set report of sorvik-align against NIST's sclite (Debian
// package sctk) on the project's corpus files and on a generated
// corpus with speakers and missing hypotheses; skipped where sclite is not
// installed.
//
// sclite aligns with weights (substitution 4, insertion and deletion 3), not
// unit costs, so on some utterances it splits the errors differently (one
// substitution where we count a deletion and an insertion, or the reverse)
// and then its error total can exceed the edit distance; it never counts
// fewer errors than the edit distance. The test counts those utterances and
// asserts that they are the only differences: every other utterance has the
// same hits, substitutions, deletions and insertions, every speaker whose
// utterances all agree has the same table row, and the sentence counts,
// word counts and sentence errors agree everywhere. sclite, like us by
// default, leaves an utterance without a hypothesis out of the totals.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { readCorpus, CORPUS_FILES } = require('../corpus/read-corpus');

const CLI = path.join(__dirname, '..', '..', 'bin', 'sorvik-align.js');
const SCLITE = ['/usr/lib/sctk/bin/sclite', '/usr/bin/sclite'].find((candidate) => fs.existsSync(candidate));
const skip = SCLITE === undefined && 'sclite is not installed (Debian: sctk)';

// sclite reads some characters of trn texts as markup (alternations, optional
// words, comments): they are left out of both sides alike.
const plainText = (text) => text.replace(/[(){}/;<>@%*]/gu, ' ').replace(/\s+/gu, ' ').trim();

function generatedCorpus() {
  let seed = 12345;
  const random = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 2 ** 32;
  const vocabulary = ['the', 'a', 'cat', 'sat', 'on', 'mat', 'dog', 'ran', 'far', 'away', 'and', 'then', 'it', 'rained', 'all', 'day'];
  const word = () => vocabulary[Math.floor(random() * vocabulary.length)];
  const refs = [];
  const hyps = [];
  for (let k = 0; k < 400; k += 1) {
    const id = `spk${k % 7}-utt${String(k).padStart(4, '0')}`;
    const ref = Array.from({ length: 1 + Math.floor(random() * 14) }, word);
    const hyp = [];
    for (const w of ref) {
      const r = random();
      if (r < 0.08) continue;
      if (r < 0.16) hyp.push(word());
      else hyp.push(w);
      if (random() < 0.05) hyp.push(word());
    }
    refs.push({ id, text: ref.join(' ') });
    // about one in twenty hypotheses missing
    if (random() >= 0.05) hyps.push({ id, text: hyp.join(' ') });
  }
  return { refs, hyps };
}

function projectCorpus(name) {
  const pairs = readCorpus(name);
  const id = (k) => `spk${k % 5}-utt${String(k).padStart(4, '0')}`;
  return {
    refs: pairs.map((pair, k) => ({ id: id(k), text: plainText(pair.ref) })),
    hyps: pairs.map((pair, k) => ({ id: id(k), text: plainText(pair.hyp) })),
  };
}

// sclite runs without the sanitizer runtimes that scripts/sanitize.sh
// preloads into every child process: they check this module, and sclite's
// own leaks would fail its run there.
const { LD_PRELOAD: _preloaded, ...SCLITE_ENV } = process.env;

// sclite's per-utterance counts from its pralign report: id -> [C, S, D, I]

function scliteCounts(refFile, hypFile) {
  const result = spawnSync(SCLITE, ['-r', refFile, 'trn', '-h', hypFile, 'trn', '-i', 'rm', '-s', '-e', 'utf-8', '-o', 'pralign', 'sum', 'stdout'], { encoding: 'utf8', env: SCLITE_ENV });
  assert.equal(result.status, 0, result.stderr);
  const counts = new Map();
  for (const match of result.stdout.matchAll(/^id: \((.*)\)\nScores: \(#C #S #D #I\) (\d+) (\d+) (\d+) (\d+)/gmu)) {
    counts.set(match[1], match.slice(2, 6).map(Number));
  }
  const speakers = new Map();
  for (const match of result.stdout.matchAll(/^ +\| ?([^ |]+) *\| +(\d+) +(\d+) \| +([\d.]+) +([\d.]+) +([\d.]+) +([\d.]+) +([\d.]+) +([\d.]+) \|$/gmu)) {
    speakers.set(match[1], match.slice(2).map(Number));
  }
  return { counts, speakers };
}

const percent = (value) => Math.round(value * 1000) / 10;

function crossCheck(t, name, { refs, hyps }) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-sclite-'));
  t.after(() => fs.rmSync(directory, { recursive: true, force: true }));
  const trn = (records) => records.map((record) => `${record.text} (${record.id})\n`).join('');
  const refFile = path.join(directory, 'ref.trn');
  const hypFile = path.join(directory, 'hyp.trn');
  fs.writeFileSync(refFile, trn(refs));
  fs.writeFileSync(hypFile, trn(hyps));
  const ours = spawnSync(process.execPath, [CLI, '--format', 'jsonl', '--bootstrap', '0', '--ref-file', refFile, '--hyp-file', hypFile], { encoding: 'utf8' });
  const missing = refs.length - hyps.length;
  assert.equal(ours.status, missing > 0 ? 1 : 0, ours.stderr);
  assert.equal((ours.stderr.match(/no hypothesis has this utterance id/gu) || []).length, missing);
  const records = ours.stdout.trimEnd().split('\n').map((line) => JSON.parse(line));
  const { report } = records.pop().totals;
  const sclite = scliteCounts(refFile, hypFile);
  assert.equal(sclite.counts.size, records.length, `${name}: both score the same utterances`);

  let differentSplit = 0;
  let moreErrors = 0;
  // the counts that the other split moves between S, D and I, and all errors
  let moved = 0;
  let errors = 0;
  const disagreeing = new Set();
  const moreErrorsBy = new Set();
  for (const record of records) {
    const { hits, substitutions, deletions, insertions } = record.errorRates.wer;
    const theirs = sclite.counts.get(record.id);
    const [c, s, d, i] = theirs;
    assert.equal(c + s + d, hits + substitutions + deletions, `${record.id}: reference words`);
    assert.ok(s + d + i >= substitutions + deletions + insertions, `${record.id}: sclite counts no fewer errors than the edit distance`);
    assert.equal(s + d + i > 0, substitutions + deletions + insertions > 0, `${record.id}: the sentence has an error for both or neither`);
    moved += Math.abs(s - substitutions) + Math.abs(d - deletions) + Math.abs(i - insertions);
    errors += substitutions + deletions + insertions;
    if (s + d + i > substitutions + deletions + insertions) {
      moreErrors += 1;
      moreErrorsBy.add(record.speaker);
    } else if (s !== substitutions || d !== deletions || i !== insertions) differentSplit += 1;
    else continue;
    disagreeing.add(record.speaker);
  }
  t.diagnostic(
    `${name}: ${records.length} utterances; sclite's weighted alignment splits ${differentSplit} differently ` +
      `and counts more errors in ${moreErrors}; it moves ${moved} counts between S, D and I of ${errors} errors`,
  );
  // the weights change the alignment only now and then: few counts move
  assert.ok(moved <= errors * 0.15, `${name}: ${moved} counts moved of ${errors}`);

  assert.equal(sclite.speakers.size, report.speakers.length + 1, 'a row per speaker and the sum');
  for (const row of [...report.speakers, { speaker: 'Sum/Avg', ...report.corpus }]) {
    const [sentences, words, corr, sub, del, ins, err, sentenceErrors] = sclite.speakers.get(row.speaker);
    assert.deepEqual([sentences, words, sentenceErrors], [row.sentences, row.words, percent(row.sentenceErrorRate)], row.speaker);
    // the same error total wherever sclite found no alignment with more errors
    if (row.speaker === 'Sum/Avg' ? moreErrorsBy.size === 0 : !moreErrorsBy.has(row.speaker)) {
      assert.equal(err, percent(row.wer.rate), `${row.speaker}: Err`);
    }
    const agrees = row.speaker === 'Sum/Avg' ? disagreeing.size === 0 : !disagreeing.has(row.speaker);
    if (agrees) {
      const ourRow = [row.correct, row.substitutions / row.words, row.deletions / row.words, row.insertions / row.words, row.wer.rate].map(percent);
      assert.deepEqual([corr, sub, del, ins, err], ourRow, row.speaker);
    }
  }
}

for (const name of CORPUS_FILES) {
  test(`the project's corpus ${name}: the same figures as sclite wherever its alignment has the same errors`, { skip }, (t) => {
    crossCheck(t, name, projectCorpus(name));
  });
}

test('a generated corpus with seven speakers and missing hypotheses: the same as sclite', { skip }, (t) => {
  crossCheck(t, 'generated', generatedCorpus());
});
