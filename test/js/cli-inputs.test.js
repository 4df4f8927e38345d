'use strict';

// sorvik-align on inputs and outputs that are not plain files: standard
// input, sources that never end, huge files, a full device, a reader that
// stops early.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const { MAX_INPUT_BYTES } = require('../../lib/cli/read-pairs');
const { tempFolder } = require('./fixtures/temp-folder');

const CLI = path.join(__dirname, '..', '..', 'bin', 'sorvik-align.js');
const ENV = { ...process.env, NO_COLOR: '', FORCE_COLOR: '' };

function run(args, options = {}) {
  const result = spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8', env: ENV, ...options });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

const folder = tempFolder('sorvik-inputs-');
const { file, pathOf } = folder;

test('"-" reads either input from standard input', () => {
  const ref = file('ref.txt', 'the cat sat\nhello world\n');
  const fromFiles = run(['--json', '--ref-file', ref, '--hyp-file', file('hyp.txt', 'the bat sat\nhello there world\n')]);
  const hypFromStdin = run(['--json', '--ref-file', ref, '--hyp-file', '-'], { input: 'the bat sat\nhello there world\n' });
  assert.equal(hypFromStdin.status, 0, hypFromStdin.stderr);
  assert.equal(hypFromStdin.stdout, fromFiles.stdout);
  const refFromStdin = run(['--json', '--ref-file', '-', '--hyp-file', file('hyp2.txt', 'the cat sat\nhello world')], { input: 'the cat sat\nhello world' });
  assert.equal(refFromStdin.status, 0, refFromStdin.stderr);
  assert.equal(JSON.parse(refFromStdin.stdout).errorRates.wer.rate, 0);
  const mismatch = run(['--ref-file', ref, '--hyp-file', '-'], { input: 'one line\n' });
  assert.equal(mismatch.status, 1);
  assert.match(mismatch.stderr, /the hypothesis input \(standard input\) has 1/);
});

test('an input that never ends, or a huge one, stops at the input limit with a message naming it', { skip: !fs.existsSync('/dev/zero') && 'no /dev/zero' }, () => {
  const good = file('good.txt', 'a\n');
  // a file of NUL bytes past the limit (sparse: no disk space used)
  const huge = pathOf('nul.bin');
  fs.closeSync(fs.openSync(huge, 'w'));
  fs.truncateSync(huge, MAX_INPUT_BYTES + 4096);
  const cases = [
    { args: ['--ref-file', '/dev/zero', '--hyp-file', good], named: 'the reference file "/dev/zero"' },
    { args: ['--ref-file', good, '--hyp-file', huge], named: `the hypothesis file "${huge}"` },
  ];
  for (const { args, named } of cases) {
    const result = run(args);
    assert.equal(result.status, 1, result.stderr);
    assert.equal(result.stderr, `sorvik-align: ${named} is larger than the input limit of ${MAX_INPUT_BYTES} bytes (256 MiB); split it into smaller files\n`);
    assert.equal(result.stdout, '');
  }
  // one line of NUL bytes at the limit is one text too long to align,
  // refused before anything of its size is built
  const oneLine = pathOf('nul-line.bin');
  fs.closeSync(fs.openSync(oneLine, 'w'));
  fs.truncateSync(oneLine, MAX_INPUT_BYTES);
  const tooLong = run(['--ref-file', oneLine, '--hyp-file', good]);
  assert.equal(tooLong.status, 1);
  assert.equal(
    tooLong.stderr,
    `sorvik-align: line 1: align: ref is too long to align: ${MAX_INPUT_BYTES} UTF-16 units, more than the 16777215 a text may have\n`,
  );
  // NUL bytes under the limit are text like any other, not "not UTF-8"
  const nuls = run(['--ref-file', file('nul-small.bin', Buffer.alloc(3000)), '--hyp-file', good]);
  assert.equal(nuls.status, 0, nuls.stderr);
  assert.equal(nuls.stderr, '');
  assert.match(nuls.stdout, /\nREF: \u2400{3000}/);
});

test('a write to a full device is reported in one line with exit status 1', { skip: !fs.existsSync('/dev/full') && 'no /dev/full' }, () => {
  const lines = Array.from({ length: 30 }, (_, k) => `line ${k}`).join('\n');
  const ref = file('full.ref', lines);
  for (const args of [['--ref-file', ref, '--hyp-file', ref], ['a', 'b'], ['--help']]) {
    const full = fs.openSync('/dev/full', 'w');
    try {
      const result = spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8', env: ENV, stdio: ['ignore', full, 'pipe'] });
      assert.equal(result.status, 1, result.stderr);
      assert.equal(result.stderr, 'sorvik-align: cannot write the output: no space left on the device (ENOSPC)\n');
    } finally {
      fs.closeSync(full);
    }
  }
  // the HTML report on a full device: the same, naming the report
  const report = run(['--html', '/dev/full', 'a', 'b']);
  assert.equal(report.status, 1);
  assert.equal(report.stderr, 'sorvik-align: cannot write the HTML report "/dev/full": no space left on the device (ENOSPC)\n');
});

test('a reader that stops reading early ends the run quietly', async () => {
  const lines = Array.from({ length: 300 }, (_, k) => `the line number ${k} of this corpus`).join('\n');
  const ref = file('pipe.ref', lines);
  const child = spawn(process.execPath, [CLI, '--format', 'jsonl', '--jobs', '2', '--ref-file', ref, '--hyp-file', ref], { env: ENV });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const status = await new Promise((resolve) => {
    child.stdout.once('data', () => child.stdout.destroy());
    child.on('close', resolve);
  });
  assert.equal(status, 0, stderr);
  assert.equal(stderr, '');
});
