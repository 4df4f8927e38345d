'use strict';

// sorvik-align on test sets: transcripts paired by id with every problem
// reported, the report per corpus and speaker with its confusions, the
// normalisation flags, --metric, two systems compared, and the faults found
// by hostile input (a report pipe closed early, control and bidirectional
// characters).

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const { compareSystems } = require('../..');
const { tempFolder } = require('./fixtures/temp-folder');

const CLI = path.join(__dirname, '..', '..', 'bin', 'sorvik-align.js');
const ENV = { ...process.env, NO_COLOR: '', FORCE_COLOR: '' };
const run = (args, options = {}) => spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8', env: ENV, ...options });

const folder = tempFolder('sorvik-test-set-');
const { file, pathOf } = folder;

const REF_TRN = 'a b c (spk1-u1)\nd e f (spk1-u2)\ng h (spk2_u3)\ni j (spk2_u4)\n';
const HYP_TRN = 'i j (spk2_u4)\na x c (spk1-u1)\ng h h (spk2_u3)\nd e (spk1-u2)\n';

test('trn files pair by id in any order; the report has the corpus and speaker figures and the confusions', () => {
  const ref = file('ref.trn', REF_TRN);
  const hyp = file('hyp.trn', HYP_TRN);
  const result = run(['--json', '--quiet', '--ref-file', ref, '--hyp-file', hyp]);
  assert.equal(result.status, 0, result.stderr);
  assert.match(result.stderr, /note: the reference file ".*ref\.trn" is read as trn/);
  const { report } = JSON.parse(result.stdout);
  const figures = (row) => [row.sentences, row.words, row.hits, row.substitutions, row.deletions, row.insertions, row.errors, row.sentenceErrors];
  assert.deepEqual(figures(report.corpus), [4, 10, 8, 1, 1, 1, 3, 3]);
  assert.deepEqual(report.speakers.map((row) => [row.speaker, ...figures(row)]), [['spk1', 2, 6, 4, 1, 1, 0, 2, 2], ['spk2', 2, 4, 4, 0, 0, 1, 1, 1]]);
  assert.equal(report.corpus.sentenceErrorRate, 0.75);
  assert.equal(report.corpus.correct, 0.8);
  assert.equal(report.corpus.wer.rate, 0.3);
  assert.deepEqual(report.substitutions, [{ ref: 'b', hyp: 'x', count: 1 }]);
  assert.deepEqual(report.deletions, [{ word: 'f', count: 1 }]);
  assert.deepEqual(report.insertions, [{ word: 'h', count: 1 }]);
  assert.ok(report.corpus.werInterval.low <= 0.3 && report.corpus.werInterval.high >= 0.3);
  // the text form: the summary table, sclite's columns, and the lists
  const text = run(['--quiet', '--ref-file', ref, '--hyp-file', hyp]).stdout;
  assert.match(text, /\| SPKR +\| +# Snt +# Wrd \| +Corr +Sub +Del +Ins +Err +S\.Err \| +CER \|/);
  assert.match(text, /\| spk1 +\| +2 +6 \| +66\.7 +16\.7 +16\.7 +0\.0 +33\.3 +100\.0 \|/);
  assert.match(text, /\| Sum +\| +4 +10 \| +80\.0 +10\.0 +10\.0 +10\.0 +30\.0 +75\.0 \|/);
  assert.match(text, /substitutions \(ref -> hyp\), top 20:\n +1 {2}b -> x\n/);
});

test('every empty, repeated or one-sided id is reported with its file, line and id, and the exit status is 1', () => {
  const ref = file('ref-bad.trn', 'a b (s-1)\nc d (s-2)\ne (s-3)\nf ()\ng (s-1)\n');
  const hyp = file('hyp-bad.trn', 'a b (s-1)\nc (s-2)\nz (s-9)\nno id here\n');
  const result = run(['--json', '--quiet', '--ref-file', ref, '--hyp-file', hyp]);
  assert.equal(result.status, 1);
  const lines = result.stderr.split('\n').filter((line) => !line.includes('note:') && line !== '');
  const expected = [
    /the hypothesis file ".*hyp-bad\.trn" line 4: no utterance id in parentheses at the end of the line; left out/,
    /the reference file ".*ref-bad\.trn" line 4: id "": the utterance id is empty/,
    /the reference file ".*ref-bad\.trn" line 5: id "s-1": the utterance id is given again \(first on line 1\)/,
    /the reference file ".*ref-bad\.trn" line 3: id "s-3": no hypothesis has this utterance id; left out of the totals/,
    /the hypothesis file ".*hyp-bad\.trn" line 3: id "s-9": no reference has this utterance id; left out of the totals/,
  ];
  assert.equal(lines.length, expected.length, result.stderr);
  expected.forEach((pattern, k) => assert.match(lines[k], pattern));
  const { report } = JSON.parse(result.stdout);
  assert.deepEqual([report.corpus.sentences, report.corpus.words, report.unpaired], [2, 4, 5]);
  // --missing delete scores s-3 as all deletions
  const deleting = run(['--json', '--quiet', '--missing', 'delete', '--ref-file', ref, '--hyp-file', hyp]);
  assert.match(deleting.stderr, /note: 1 utterance\(s\) without a hypothesis scored as all deletions \(--missing delete\): "s-3"/);
  const deleted = JSON.parse(deleting.stdout).report.corpus;
  assert.deepEqual([deleted.sentences, deleted.words, deleted.deletions], [3, 5, 2]);
  // a plain-line file against an id format is refused, not misaligned
  const mixed = run(['--ref-file', ref, '--hyp-file', file('plain.txt', 'a b\nc\n')]);
  assert.equal(mixed.status, 1);
  assert.match(mixed.stderr, /holds plain lines without utterance ids, the other input has ids/);
});

test('Kaldi text and JSON Lines pair by id; one JSON Lines file can hold both sides', () => {
  const kaldi = run(['--json', '-q', '--ref-format', 'kaldi', '--hyp-format', 'kaldi', '--ref-file', file('text.ref', 'u1 a b c\nu2 d e\n'), '--hyp-file', file('text.hyp', 'u2 d e\nu1 a c\n')]);
  assert.equal(kaldi.status, 0, kaldi.stderr);
  assert.deepEqual([JSON.parse(kaldi.stdout).report.corpus.deletions, JSON.parse(kaldi.stdout).report.speakers], [1, []]);
  const both = file('both.jsonl', '{"id":"u1","ref":"a b c","hyp":"a c","speaker":"s1"}\n{"id":"u2","ref":"d e","hyp":"d e f","speaker":"s2"}\n');
  const jsonl = run(['--format', 'jsonl', '--ref-format', 'jsonl', '--ref-file', both]);
  assert.equal(jsonl.status, 0, jsonl.stderr);
  const records = jsonl.stdout.trimEnd().split('\n').map((line) => JSON.parse(line));
  assert.deepEqual(records.slice(0, 2).map((r) => [r.line, r.id, r.speaker, r.ref, r.hyp]), [[1, 'u1', 's1', 'a b c', 'a c'], [2, 'u2', 's2', 'd e', 'd e f']]);
  assert.deepEqual(records[2].totals.report.speakers.map((row) => [row.speaker, row.errors]), [['s1', 1], ['s2', 1]]);
  // from standard input too; in a file of both sides a record's "text" stands for neither
  const fromStdin = run(['--json', '-q', '--ref-format', 'jsonl', '--ref-file', '-'], { input: '{"id":"u1","ref":"a b c","hyp":"a c"}\n{"id":"u2","text":"d e"}\n' });
  assert.equal(fromStdin.status, 1);
  assert.match(fromStdin.stderr, /the reference input \(standard input\) line 2: no "ref" string; left out/);
  assert.match(fromStdin.stderr, /the hypothesis input \(standard input\) line 2: no "hyp" string; left out/);
  assert.deepEqual([JSON.parse(fromStdin.stdout).report.corpus.sentences, JSON.parse(fromStdin.stdout).report.corpus.deletions], [1, 1]);
});

test('normalisation flags, --top and --metric', () => {
  const ref = file('norm.ref', 'The cat, sat.\nthe the the\n');
  const hyp = file('norm.hyp', 'the cat sat\na a b\n');
  const plain = JSON.parse(run(['--json', '-q', '--ref-file', ref, '--hyp-file', hyp]).stdout).report;
  const normalized = JSON.parse(run(['--json', '-q', '--lowercase', '--remove-punctuation', '--unicode', 'NFKC', '--top', '1', '--ref-file', ref, '--hyp-file', hyp]).stdout).report;
  assert.deepEqual(plain.normalization, { unicode: null, lowercase: false, removePunctuation: false });
  assert.deepEqual(normalized.normalization, { unicode: 'NFKC', lowercase: true, removePunctuation: true });
  assert.equal(plain.corpus.errors, 6);
  assert.equal(normalized.corpus.errors, 3);
  assert.deepEqual(normalized.substitutions, [{ ref: 'the', hyp: 'a', count: 2 }]);
  assert.match(run(['-q', '--lowercase', '--ref-file', ref, '--hyp-file', hyp]).stdout, /normalisation: lower case\n/);
  for (const [metric, value] of [['wer', normalized.corpus.wer.rate], ['cer', normalized.corpus.cer.rate], ['mer', normalized.corpus.mer], ['wil', normalized.corpus.wil], ['wip', normalized.corpus.wip]]) {
    const result = run(['--metric', metric, '--lowercase', '--remove-punctuation', '--unicode', 'NFKC', '--ref-file', ref, '--hyp-file', hyp]);
    assert.equal(result.stdout, `${value}\n`, metric);
    assert.equal(result.status, 0);
  }
  const bad = run(['--metric', 'ser', '--ref-file', ref, '--hyp-file', hyp]);
  assert.equal(bad.status, 2);
  assert.match(bad.stderr, /--metric must be one of wer, cer, mer, wil, wip, got "ser"/);
});

test('two systems: each one\'s figures, the paired bootstrap and the sign test, the same as compareSystems and reproducible', () => {
  const ref = file('cmp.trn', REF_TRN);
  const a = file('a.trn', HYP_TRN);
  const b = file('b.trn', 'a b c (spk1-u1)\nd e f (spk1-u2)\ng h (spk2_u3)\ni (spk2_u4)\n');
  const args = ['--json', '--bootstrap', '500', '--seed', '7', '--ref-file', ref, '--hyp-file', a, '--hyp-file', b];
  const first = run(args);
  assert.equal(first.status, 0, first.stderr);
  assert.equal(run(args).stdout, first.stdout, 'byte for byte the same with the same seed');
  const { systems, comparison } = JSON.parse(first.stdout);
  const api = compareSystems(['a b c', 'd e f', 'g h', 'i j'], ['a x c', 'd e', 'g h h', 'i j'], ['a b c', 'd e f', 'g h', 'i'], { bootstrap: 500, seed: 7 });
  assert.deepEqual(comparison.difference, api.difference);
  assert.deepEqual(comparison.signTest, api.signTest);
  assert.deepEqual(comparison.matchedPairs, api.matchedPairs);
  assert.deepEqual(systems[1].report.corpus.werInterval, api.systems[1].werInterval);
  assert.deepEqual(comparison.signTest, { firstBetter: 1, secondBetter: 3, ties: 0, pValue: 0.625 });
  assert.equal(comparison.difference.wer, 0.1 - 0.3);
  const text = run(['--bootstrap', '500', '--seed', '7', '--ref-file', ref, '--hyp-file', a, '--hyp-file', b]).stdout;
  assert.match(text, /WER difference \(B \(.*b\.trn\) minus A \(.*a\.trn\)\) over 4 utterance\(s\) scored in both: -20\.0 points/);
  assert.match(text, /sign test over utterances: .* better in 1, .* better in 3, 0 alike; p = 0\.6250/);
  assert.match(text, /\| A \(.*a\.trn\) +\| +4 +10 \| +80\.0 .*\n\| B \(.*b\.trn\) +\| +4 +10 \| +90\.0 /);
  assert.match(text, /matched-pairs test over utterances: mean error difference -0\.5000 per utterance, z = -1\.000, p = 0\.3173/);
  assert.notEqual(run([...args.slice(0, 4), '8', ...args.slice(5)]).stdout, first.stdout);
  // the HTML page of the comparison: both systems and the same difference
  const page = pathOf('compare.html');
  assert.equal(run(['--html', page, ...args.slice(1)]).status, 0);
  const html = fs.readFileSync(page, 'utf8');
  assert.equal((html.match(/<tr class="system">/g) || []).length, 2);
  assert.match(html, /<p id="difference">WER difference \(B \(.*b\.trn\) minus A \(.*a\.trn\)\) over 4 utterance\(s\): -20\.0 points, 95% paired-bootstrap interval/);
  assert.match(html, /<p id="sign-test">sign test: .* p = 0\.6250<\/p>/);
});

test('a closed pipe on the HTML report is reported and exits 1; only the main output may end quietly', { skip: process.platform === 'win32' && 'no FIFOs' }, async () => {
  const lines = Array.from({ length: 2001 }, (_, k) => `word${k} x y`).join('\n');
  const ref = file('many.txt', lines);
  const fifo = pathOf('report.fifo');
  spawnSync('mkfifo', [fifo]);
  const reader = spawn('head', ['-c', '100', fifo], { stdio: ['ignore', 'ignore', 'ignore'] });
  const child = spawn(process.execPath, [CLI, '--jobs', '1', '--ref-file', ref, '--hyp-file', ref, '--html', fifo], { env: ENV });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk) => { stdout += chunk; });
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const status = await new Promise((resolve) => child.on('close', resolve));
  reader.kill();
  assert.equal(status, 1);
  assert.match(stderr, /cannot write the HTML report ".*report\.fifo": the reader stopped reading before the end \(EPIPE\)/);
  assert.doesNotMatch(stdout, /total over/);
  // the main output's reader stopping ends the run quietly, and the HTML report is still written whole
  const page = pathOf('whole.html');
  const piped = spawnSync('bash', ['-o', 'pipefail', '-c', `"${process.execPath}" "${CLI}" --jobs 1 --ref-file "${ref}" --hyp-file "${ref}" --html "${page}" | head -c 100 > /dev/null`], { encoding: 'utf8', env: ENV });
  assert.deepEqual([piped.status, piped.stderr], [0, '']);
  const html = fs.readFileSync(page, 'utf8');
  assert.equal((html.match(/<article /g) || []).length, 2001);
  assert.match(html, /<\/html>\n$/);
});

test('control and bidirectional characters are escaped in every format; JSON parses back exact', () => {
  const ref = 'c1\u009b2J rlo\u202ex \u0085nel iso\u2066y del\u007f';
  const hyp = 'c1 rlo ls\u2028x';
  const raw = /[\u007f-\u009f\u202a-\u202e\u2066-\u2069\u2028\u2029]/u;
  for (const format of ['text', 'json', 'jsonl', 'tsv']) {
    const result = run(['--format', format, '--', ref, hyp]);
    assert.equal(result.status, 0, result.stderr);
    assert.doesNotMatch(result.stdout, raw, format);
    if (format === 'json') assert.equal(JSON.parse(result.stdout).ref, ref);
  }
  const refFile = file('bidi.ref', `${ref}\n`);
  const hypFile = file('bidi.hyp', `${hyp}\n`);
  const html = pathOf('bidi.html');
  for (const format of ['text', 'json', 'jsonl', 'tsv']) {
    const result = run(['--format', format, '--html', html, '--ref-file', refFile, '--hyp-file', hypFile]);
    assert.doesNotMatch(result.stdout, raw, format);
  }
  assert.doesNotMatch(fs.readFileSync(html, 'utf8'), raw);
  const jsonl = run(['--format', 'jsonl', '--ref-file', refFile, '--hyp-file', hypFile]).stdout.trimEnd().split('\n').map((line) => JSON.parse(line));
  assert.equal(jsonl[0].ref, ref);
});

test('--tokenizer segmenter scores the words of scripts without spaces; --locale needs it', () => {
  const result = run(['--tokenizer', 'segmenter', '--locale', 'ja', '--metric', 'wer', '--', '私は東京に住んでいます', '私は京都に住んでいます']);
  assert.deepEqual([result.status, result.stdout], [0, '0.125\n']);
  assert.equal(run(['--metric', 'wer', '--', '私は東京に住んでいます', '私は京都に住んでいます']).stdout, '1\n');
  const refused = run(['--locale', 'ja', 'a', 'b']);
  assert.equal(refused.status, 2);
  assert.match(refused.stderr, /--locale goes with --tokenizer segmenter/);
});

test('the default --jobs starts worker threads only for inputs large enough to pay for them', () => {
  const { paidThreads } = require('../../lib/cli/main');
  const { defaultThreads } = require('../../lib/pool');
  const pairs = (count) => Array.from({ length: count }, () => ({ ref: 'the cat sat on the mat again today', hyp: 'the bat sat on mat again today' }));
  assert.equal(paidThreads(pairs(35), true), 1);
  assert.equal(paidThreads(pairs(3000), false), 1);
  assert.equal(paidThreads(pairs(100000), true), defaultThreads());
  assert.equal(paidThreads([{ line: 1, error: 'not UTF-8' }], true), 1);
});
