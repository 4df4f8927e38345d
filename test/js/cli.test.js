'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');

const { main } = require('../../lib/cli/main');
const { tempFolder } = require('./fixtures/temp-folder');

const CLI = path.join(__dirname, '..', '..', 'bin', 'sorvik-align.js');
const ESCAPE = '\u001b[';

function run(args, env = {}) {
  const result = spawnSync(process.execPath, [CLI, ...args], {
    encoding: 'utf8',
    env: { ...process.env, NO_COLOR: '', ...env },
  });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// Runs the command in this process with stand-in streams.
async function runInProcess(args, { stdoutTTY = false, stderrTTY = false, env = {}, columns = 80 } = {}) {
  const stdout = { isTTY: stdoutTTY, columns, text: '', writes: 0, write(text) { this.text += text; this.writes += 1; } };
  const stderr = { isTTY: stderrTTY, text: '', write(text) { this.text += text; } };
  const status = await main(args, { stdout, stderr, env });
  return { status, stdout: stdout.text, stderr: stderr.text, writes: stdout.writes };
}

const folder = tempFolder('sorvik-align-');
const { file, pathOf } = folder;

test('prints the alignment and error rates of two texts, plainly when not a terminal', () => {
  const { status, stdout, stderr } = run(['the cat sat on the mat', 'the bat sat on mat']);
  assert.equal(status, 0, stderr);
  assert.equal(
    stdout,
    [
      'REF: the cat sat on the mat',
      'HYP: the bat sat on *** mat',
      '         S          D',
      '         ^',
      'WER 33.33% word-level edit distance (S 1, D 1, I 0, N 6 words)',
      'CER 22.73% character-level edit distance (S 1, D 4, I 0, N 22 characters)',
      '',
    ].join('\n'),
  );
  assert.equal(stderr, '');
  // the part of a word after the first segment is marked "+", and pieces
  // equal to the words they stand against are merged words (M), not S
  assert.match(run(['thank you', 'thankyou']).stdout, /^REF: thank you\nHYP: thank \+you\n {5}M {5}M\n/);
  assert.match(run(['thankyou', 'thank you']).stdout, /^REF: thankyou\nHYP: thank you\n {5}P\n/);
});

test('colours the segments on a terminal, with --color or FORCE_COLOR, and never with NO_COLOR, FORCE_COLOR=0 or --no-color', async () => {
  const colourCases = [
    { args: [], stdoutTTY: true, env: {}, coloured: true },
    { args: [], stdoutTTY: true, env: { NO_COLOR: '1' }, coloured: false },
    { args: [], stdoutTTY: false, env: {}, coloured: false },
    { args: ['--color'], stdoutTTY: false, env: { NO_COLOR: '1' }, coloured: true },
    { args: ['--no-color'], stdoutTTY: true, env: {}, coloured: false },
    { args: [], stdoutTTY: false, env: { FORCE_COLOR: '1' }, coloured: true },
    { args: [], stdoutTTY: false, env: { FORCE_COLOR: '1', NO_COLOR: '1' }, coloured: true },
    { args: [], stdoutTTY: true, env: { FORCE_COLOR: '0' }, coloured: false },
    { args: [], stdoutTTY: true, env: { FORCE_COLOR: 'false' }, coloured: false },
    { args: [], stdoutTTY: true, env: { FORCE_COLOR: '' }, coloured: true },
    { args: ['--no-color'], stdoutTTY: false, env: { FORCE_COLOR: '1' }, coloured: false },
  ];
  for (const { args, stdoutTTY, env, coloured } of colourCases) {
    const { status, stdout } = await runInProcess([...args, 'hello world', 'hello there world'], { stdoutTTY, env });
    assert.equal(status, 0);
    assert.equal(stdout.includes(ESCAPE), coloured, JSON.stringify({ args, stdoutTTY, env }));
    // with or without colour the markers are there
    const plain = stdout.replace(/\u001b\[[0-9;]*m/g, '');
    assert.match(plain, /^REF: hello \*\*\*\*\* world\nHYP: hello there world\n {11}I\n/);
  }
  const spawned = run(['--color', 'a b', 'a c']);
  assert.ok(spawned.stdout.includes(`${ESCAPE}33mb${ESCAPE}0m`), spawned.stdout);
});

test('--json prints the segments and the error rates', () => {
  const { status, stdout } = run(['--json', '--beam-size', '5', 'hello world', 'hello there world']);
  assert.equal(status, 0);
  const document = JSON.parse(stdout);
  assert.equal(document.ref, 'hello world');
  assert.deepEqual(document.segments.map((segment) => segment.type), ['match', 'insertion', 'match']);
  assert.deepEqual(document.segments[1].hypWords, [{ index: 1, text: 'there', start: 6, end: 11 }]);
  assert.equal(document.errorRates.wer.rate, 0.5);
  assert.equal(document.errorRates.wer.insertions, 1);
  // an empty reference with insertions has no finite rate: null in JSON
  assert.equal(JSON.parse(run(['--json', '', 'a']).stdout).errorRates.wer.rate, null);
});

test('aligns the line pairs of two files and totals the error rates', () => {
  const refFile = file('ref.txt', 'the cat sat\r\n\nhello world\n');
  const hypFile = file('hyp.txt', '\uFEFFthe bat sat\nnew\nhello world');
  const text = run(['--ref-file', refFile, '--hyp-file', hypFile]);
  assert.equal(text.status, 0, text.stderr);
  assert.deepEqual(text.stdout.match(/^line \d+$/gm), ['line 1', 'line 2', 'line 3']);
  assert.match(text.stdout, /total over 3 line\(s\)\nWER 40\.00% word-level edit distance \(S 1, D 0, I 1, N 5 words\)/);
  const json = JSON.parse(run(['--json', '--ref-file', refFile, '--hyp-file', hypFile]).stdout);
  assert.deepEqual(json.pairs.map((pair) => [pair.ref, pair.hyp]), [
    ['the cat sat', 'the bat sat'],
    ['', 'new'],
    ['hello world', 'hello world'],
  ]);
  assert.deepEqual(json.pairs[1].segments.map((segment) => segment.type), ['insertion']);
  assert.deepEqual(json.errorRates.wer, { rate: 0.4, substitutions: 1, deletions: 0, insertions: 1, referenceLength: 5 });
});

test('shows a progress bar with pairs per second and the time left on a terminal stderr when there are many pairs', async () => {
  const lines = Array.from({ length: 25 }, (_, index) => `word ${index}`).join('\n');
  const refFile = file('many-ref.txt', lines);
  const hypFile = file('many-hyp.txt', lines);
  const onTerminal = await runInProcess(['--ref-file', refFile, '--hyp-file', hypFile], { stderrTTY: true });
  assert.equal(onTerminal.status, 0);
  assert.match(onTerminal.stderr, /\r\[#{30}\] 25\/25 \(100%\) {2}[0-9.]+ pairs\/s, 0:00 left/);
  assert.match(onTerminal.stderr, /\r\u001b\[K$/); // cleared at the end
  const piped = await runInProcess(['--ref-file', refFile, '--hyp-file', hypFile], { stderrTTY: false });
  assert.equal(piped.stderr, '');
  const few = await runInProcess(['--ref-file', file('few.txt', 'a\nb'), '--hyp-file', file('few2.txt', 'a\nb')], { stderrTTY: true });
  assert.equal(few.stderr, '');
});

test('reports bad command lines and unusable inputs with a message and a non-zero status', () => {
  const good = file('good.txt', 'a\nb\n');
  const cases = [
    { args: ['only one'], status: 2, message: /expected a reference text and a hypothesis text, got 1/ },
    { args: ['a', 'b', 'c'], status: 2, message: /got 3/ },
    { args: ['--frobnicate', 'a', 'b'], status: 2, message: /^sorvik-align: unknown option "--frobnicate"\n/ },
    { args: ['--beam-size', 'ten', 'a', 'b'], status: 2, message: /--beam-size must be a whole number/ },
    { args: ['--beam-size', '0', 'a', 'b'], status: 2, message: /--beam-size must be a whole number/ },
    { args: ['--color', '--no-color', 'a', 'b'], status: 2, message: /exclude each other/ },
    { args: ['--ref-file', good], status: 2, message: /give both/ },
    { args: ['--ref-file', good, '--hyp-file', good, 'x'], status: 2, message: /not both/ },
    { args: ['--ref-file', pathOf('absent.txt'), '--hyp-file', good], status: 1, message: /cannot read the reference file ".*absent\.txt": no such file/ },
    { args: ['--ref-file', good, '--hyp-file', folder.directory], status: 1, message: /cannot read the hypothesis file .*: it is a directory/ },
    { args: ['--ref-file', good, '--hyp-file', file('latin1.txt', Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x0a, 0x62]))], status: 1, message: /^sorvik-align: line 1: the hypothesis line is not valid UTF-8 text\n$/, printed: /^line 2\n[^]*total over 2 line\(s\), 1 skipped\n/ },
    { args: ['--ref-file', good, '--hyp-file', file('three.txt', 'a\nb\nc\n')], status: 1, message: /do not pair up: .* has 2 line\(s\), .* has 3/ },
  ];
  for (const { args, status, message, printed = /^$/ } of cases) {
    const result = run(args);
    assert.equal(result.status, status, `${JSON.stringify(args)}: ${result.stderr}`);
    assert.match(result.stderr, message);
    // what came before a failing line stays printed; nothing else is
    assert.match(result.stdout, printed);
    assert.equal(result.stderr.includes('    at '), false, 'no stack trace');
    if (status === 2) assert.match(result.stderr, /Try "sorvik-align --help"/);
  }
  // a line of any length aligns
  const long = run(['--ref-file', file('long.txt', `a\n${'word '.repeat(400)}\n`), '--hyp-file', good]);
  assert.equal(long.status, 0, long.stderr);
  const help = run(['--help', 'ignored']);
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^Usage:\n {2}sorvik-align \[options\] "reference text" "hypothesis text"/);
});
