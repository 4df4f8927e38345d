'use strict';

// sorvik-align's output formats, jobs, streaming, and what its lines show
// against what they count.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const { main } = require('../../lib/cli/main');
const { align, errorRates } = require('../..');
const { tempFolder } = require('./fixtures/temp-folder');

const CLI = path.join(__dirname, '..', '..', 'bin', 'sorvik-align.js');

function run(args, { env = {}, input } = {}) {
  const result = spawnSync(process.execPath, [CLI, ...args], {
    encoding: 'utf8',
    input,
    env: { ...process.env, NO_COLOR: '', FORCE_COLOR: '', ...env },
    maxBuffer: 64 * 1024 * 1024,
  });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

const folder = tempFolder('sorvik-formats-');
const { file, pathOf } = folder;

// 40 pairs with errors of every kind, a reference line (line 7) and a
// hypothesis line (line 13) that are not UTF-8.
function corpus() {
  const words = ['the', 'cat', 'sat', 'on', 'a', 'mat', 'seven', 'thirty', 'train', 'left', 'yet', 'thank', 'you'];
  const refs = [];
  const hyps = [];
  for (let k = 0; k < 40; k += 1) {
    const ref = Array.from({ length: 4 + (k % 7) }, (_, i) => words[(k * 5 + i * 3) % words.length]);
    const hyp = ref.filter((_, i) => (i + k) % 5 !== 0).map((word, i) => ((i + k) % 4 === 0 ? words[(i + 2 * k) % words.length] : word));
    if (k % 6 === 0) hyp.push('extra');
    refs.push(Buffer.from(ref.join(' ')));
    hyps.push(Buffer.from(hyp.join(' ')));
  }
  refs[6] = Buffer.from([0x77, 0xff, 0x64]);
  hyps[12] = Buffer.from([0x63, 0x61, 0x66, 0xe9]);
  const join = (lines) => Buffer.concat(lines.flatMap((line) => [line, Buffer.from('\n')]));
  return { ref: file('corpus.ref', join(refs)), hyp: file('corpus.hyp', join(hyps)) };
}

test('every format gives the same output, skipped lines and exit status with one job and with several', () => {
  const { ref, hyp } = corpus();
  for (const format of ['text', 'json', 'jsonl', 'tsv']) {
    const runs = [1, 3].map((jobs) => {
      const html = pathOf(`report-${format}-${jobs}.html`);
      const result = run(['--ref-file', ref, '--hyp-file', hyp, '--format', format, '--jobs', String(jobs), '--html', html]);
      return { ...result, html: fs.readFileSync(html, 'utf8') };
    });
    for (const result of runs) {
      assert.equal(result.status, 1, result.stderr);
      assert.match(result.stderr, /^sorvik-align: line 7: the reference line is not valid UTF-8 text\nsorvik-align: line 13: the hypothesis line is not valid UTF-8 text\n$/);
    }
    assert.equal(runs[1].stdout, runs[0].stdout, format);
    assert.equal(runs[1].html, runs[0].html, format);
  }
});

test('json, jsonl and tsv carry the same pairs and totals, skipped lines included', () => {
  const { ref, hyp } = corpus();
  const json = JSON.parse(run(['--ref-file', ref, '--hyp-file', hyp, '--json']).stdout);
  const jsonl = run(['--ref-file', ref, '--hyp-file', hyp, '--format', 'jsonl']).stdout.trimEnd().split('\n').map((line) => JSON.parse(line));
  const tsv = run(['--ref-file', ref, '--hyp-file', hyp, '--format', 'tsv']).stdout.trimEnd().split('\n').map((line) => line.split('\t'));

  assert.equal(json.pairs.length, 40);
  assert.deepEqual(jsonl.slice(0, -1), json.pairs);
  const { pairs, ...totals } = json;
  assert.deepEqual(jsonl[jsonl.length - 1], { totals });
  assert.deepEqual([totals.lines, totals.aligned, totals.skipped], [40, 38, 2]);
  assert.deepEqual(pairs[6], { line: 7, error: pairs[6].error });
  assert.match(pairs[12].error, /not valid UTF-8/);

  // each aligned pair: the package's own results, and totals that add up
  const sum = { substitutions: 0, deletions: 0, insertions: 0, referenceLength: 0 };
  for (const pair of pairs.filter((p) => p.error === undefined)) {
    assert.deepEqual(pair.segments, align(pair.ref, pair.hyp));
    assert.deepEqual(pair.errorRates, errorRates(pair.ref, pair.hyp));
    for (const key of Object.keys(sum)) sum[key] += pair.errorRates.wer[key];
  }
  assert.deepEqual(totals.errorRates.wer, { rate: (sum.substitutions + sum.deletions + sum.insertions) / sum.referenceLength, ...sum });

  const [header, ...allRows] = tsv;
  // the pairs and the totals, then the test-set report's confusions
  const rows = allRows.slice(0, 41);
  assert.ok(allRows.slice(41).every((row) => row[0] === 'confusion'));
  assert.equal(allRows.length - 41, totals.report.substitutions.length + totals.report.deletions.length + totals.report.insertions.length);
  const column = (name) => header.indexOf(name);
  assert.deepEqual(rows[6].slice(0, 2), ['7', 'skipped']);
  assert.equal(rows[6][column('error')], pairs[6].error);
  assert.equal(Number(rows[0][column('wer')]), pairs[0].errorRates.wer.rate);
  assert.equal(rows[0][column('ref')], pairs[0].ref);
  assert.equal(Number(rows[0][column('alignment_substitutions')]), pairs[0].alignmentEvents.substitutions);
  const last = rows[40];
  assert.equal(last[0], 'total');
  assert.equal(Number(last[column('wer_substitutions')]), sum.substitutions);
  assert.equal(last[column('error')], '2 of 40 line(s) skipped');

  // --quiet keeps only the totals; it searches no alignment, so they have no alignmentEvents
  const { alignmentEvents, ...scored } = totals;
  assert.equal(alignmentEvents.matches > 0, true);
  assert.deepEqual(JSON.parse(run(['--ref-file', ref, '--hyp-file', hyp, '--json', '--quiet']).stdout), scored);
  assert.deepEqual(JSON.parse(run(['--ref-file', ref, '--hyp-file', hyp, '--format', 'jsonl', '-q']).stdout), { totals: scored });
  const quietText = run(['--ref-file', ref, '--hyp-file', hyp, '-q']);
  assert.match(quietText.stdout, /^total over 40 line\(s\), 2 skipped\nWER [0-9.]+% word-level edit distance/);
  assert.doesNotMatch(quietText.stdout, /REF:/);
});

test('writes each pair as soon as it is done, not all at the end', async () => {
  const lines = Array.from({ length: 30 }, (_, k) => `pair ${k} of words`).join('\n');
  const ref = file('stream.ref', lines);
  const hyp = file('stream.hyp', lines.replace(/of/g, 'off'));
  const events = [];
  const stdout = { isTTY: false, write: (text) => events.push(['out', text]) };
  const stderr = { isTTY: true, write: (text) => events.push(['err', text]) };
  const status = await main(['--ref-file', ref, '--hyp-file', hyp, '--format', 'jsonl', '--jobs', '1'], { stdout, stderr, env: {} });
  assert.equal(status, 0);
  const writes = events.filter(([kind]) => kind === 'out');
  assert.equal(writes.length, 31, 'one write per pair, then the totals');
  // the first pair reached stdout before the progress bar showed the last one done
  const firstOut = events.findIndex(([kind]) => kind === 'out');
  const lastDone = events.findIndex(([kind, text]) => kind === 'err' && text.includes('30/30'));
  assert.ok(firstOut >= 0 && lastDone > firstOut);
});

test('the standard rates are labelled as edit distance; where the alignment shown counts otherwise, its own counts are shown too', () => {
  const cases = [
    // the two pieces marked M (merged) are one substitution and one deletion of words
    { ref: 'thank you very much', hyp: 'thankyou very much', args: [], shown: 'S 0, D 0, I 0, M 2, P 0' },
    // one reference word read as two hypothesis words: P (split)
    { ref: 'thankyou very much', hyp: 'thank you very much', args: [], shown: 'S 0, D 0, I 0, M 0, P 1' },
    // merged and substituted: the piece that differs stays S
    { ref: 'sea shells', hyp: 'seashelss', args: [], shown: 'any' },
    // the alignment shown now pairs the words as the edit distance does
    { ref: 'i am going to go', hyp: "i'm gonna go", args: [], shown: null },
    { ref: 'the cat sat on the mat', hyp: 'the bat sat on mat', args: [], shown: null },
    { ref: 'the cat sat on the mat', hyp: 'the bat sat on mat', args: ['--beam-size', '1'], shown: 'any' },
  ];
  for (const { ref, hyp, args, shown } of cases) {
    const text = run([...args, ref, hyp]);
    const json = JSON.parse(run([...args, '--json', ref, hyp]).stdout);
    assert.deepEqual(json.errorRates, errorRates(ref, hyp));
    const lines = text.stdout.split('\n');
    // a line of carets under what differs inside a substitution, when one differs in part
    if (/^ +\^[ ^]*$/.test(lines[3])) lines.splice(3, 1);
    const [refLine, hypLine, markLine, werLine] = lines;
    assert.match(refLine, /^REF: /);
    assert.match(hypLine, /^HYP: /);
    assert.match(werLine, /^WER [0-9.]+% word-level edit distance \(S \d+, D \d+, I \d+, N \d+ words\)$/);
    // the alignment's counts are what its marker line shows
    const marks = { S: 0, D: 0, I: 0, M: 0, P: 0 };
    for (const mark of markLine.replace(/ /g, '')) marks[mark] += 1;
    const events = json.alignmentEvents;
    assert.deepEqual(
      [events.substitutions, events.deletions, events.insertions, events.merges, events.splits],
      [marks.S, marks.D, marks.I, marks.M, marks.P],
    );
    assert.equal(events.matches + marks.S + marks.D + marks.I + marks.M + marks.P, json.segments.length);
    // a piece equal to what it is aligned with is never marked S: the S
    // marks are the substitutions whose two sides differ
    const squash = (span) => span.text.replace(/\s/gu, '');
    const differing = json.segments.filter((s) => s.type === 'substitution' && squash(s.refSpan) !== squash(s.hypSpan));
    assert.equal(marks.S, differing.length, text.stdout);
    const wer = json.errorRates.wer;
    const differs = marks.S !== wer.substitutions || marks.D !== wer.deletions || marks.I !== wer.insertions || marks.M + marks.P > 0;
    const alignmentLine = text.stdout.match(/^alignment shown: (S \d+, D \d+, I \d+, M \d+, P \d+) segments/m);
    assert.equal(Boolean(alignmentLine), differs, text.stdout);
    if (shown && shown !== 'any') assert.equal(alignmentLine[1], shown);
    if (shown === null) assert.equal(differs, false);
  }
});

test('--width wraps the alignment and the summary lines', () => {
  const ref = 'the quick brown fox jumps over the lazy dog near the river bank';
  const hyp = 'the quick brown fox jumped over a lazy dog near river banks';
  for (const width of [20, 40, 60]) {
    const { status, stdout } = run(['--width', String(width), ref, hyp]);
    assert.equal(status, 0);
    const lines = stdout.trimEnd().split('\n');
    for (const line of lines) assert.ok(line.length <= width, `${width}: ${JSON.stringify(line)}`);
    // continuation lines are indented; joined, the summary reads as unwrapped
    assert.match(stdout.replace(/\n {2}/g, ' '), /\nWER [0-9.]+% word-level edit distance \(S 3, D 1, I 0, N 13 words\)\nCER /);
  }
});

test('control characters show as visible stand-ins on the terminal and stay exact in JSON', () => {
  const ref = 'b\u001b[2Jc tab\u0007 x\u009by del\u007f';
  const hyp = 'b';
  const text = run(['--color', ref, hyp]);
  assert.equal(text.status, 0);
  const withoutColours = text.stdout.replace(/\u001b\[[0-9;]*m/g, '');
  assert.equal(/[\u0000-\u0009\u000b-\u001f\u007f-\u009f]/.test(withoutColours), false, JSON.stringify(text.stdout));
  assert.match(text.stdout, /b\u241b\[2Jc/);
  assert.match(text.stdout, /tab\u2407/);
  assert.match(text.stdout, /x\\u009by/);
  assert.match(text.stdout, /del\u2421/);
  const json = JSON.parse(run(['--json', ref, hyp]).stdout);
  assert.equal(json.ref, ref);
  assert.equal(json.segments[0].refSpan.text, 'b\u001b[2Jc');
  // an error message that quotes a file name shows it visibly too
  const missing = run(['--ref-file', 'no\u001b[2Jfile', '--hyp-file', 'x']);
  assert.equal(missing.status, 1);
  assert.match(missing.stderr, /"no\u241b\[2Jfile"/);
});

test('bad command lines are reported in the command\'s own words', () => {
  const cases = [
    [['--bogus', 'a', 'b'], /^sorvik-align: unknown option "--bogus"\n/],
    [['--beam-size', '-3', 'a', 'b'], /^sorvik-align: --beam-size must be a whole number from 1 to 10000, got "-3"\n/],
    [['--beam-size=5x', 'a', 'b'], /got "5x"/],
    [['--beam-size', '10001', 'a', 'b'], /^sorvik-align: --beam-size must be a whole number from 1 to 10000, got "10001"\n/],
    [['--jobs', '0', 'a', 'b'], /^sorvik-align: --jobs must be a whole number from 1 to 1024, got "0"\n/],
    [['--width', '5', 'a', 'b'], /--width must be a whole number from 20 to 100000, got "5"/],
    [['--format', 'xml', 'a', 'b'], /^sorvik-align: --format must be one of text, json, jsonl, tsv, got "xml"\n/],
    [['--json', '--format', 'tsv', 'a', 'b'], /--json and --format tsv exclude each other/],
    [['--html', '-', 'a', 'b'], /--html needs the name of a file to write, got "-"/],
    [['a', 'b', '--jobs'], /^sorvik-align: --jobs needs a value\n/],
    [['--quiet=yes', 'a', 'b'], /--quiet takes no value/],
    [['--format', 'json', '--format', 'tsv', 'a', 'b'], /--format is given more than once/],
    [['-3', 'degrees'], /unknown option "-3" \(to pass a text that starts with "-", put -- before the texts\)/],
    [['--ref-file', '-', '--hyp-file', '-'], /only one of --ref-file and --hyp-file can be "-"/],
  ];
  for (const [args, message] of cases) {
    const result = run(args);
    assert.equal(result.status, 2, JSON.stringify(args));
    assert.match(result.stderr, message);
    assert.match(result.stderr, /\nTry "sorvik-align --help"\.\n$/);
    assert.equal(result.stdout, '');
  }
  // after --, texts may start with "-"
  assert.match(run(['--', '-3 degrees', '-3 degrees']).stdout, /^REF: -3 degrees\n/);
  const version = run(['--version']);
  assert.deepEqual([version.status, version.stdout], [0, `sorvik-align ${require('../../package.json').version}\n`]);
});
