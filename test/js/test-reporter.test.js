// The short reporter of npm test (scripts/test-reporter.js): a failure in full
// with what its file printed, passing tests not at all, the runner's counts
// and the closing line that CI reads; SORVIK_VERBOSE=1 gives TAP instead.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const reporter = path.join(__dirname, '..', '..', 'scripts', 'test-reporter.js');

const CASES = `
const test = require('node:test');
const assert = require('node:assert');
test('a passing case', () => {});
test('a group', async (t) => {
  await t.test('a failing case', () => assert.strictEqual(1 + 1, 3));
  await t.test('another passing case', () => {});
});
test('a skipped case', { skip: 'not here' }, () => {});
console.error('printed by the file');
`;

function runReporter(env) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-reporter-'));
  try {
    fs.writeFileSync(path.join(dir, 'cases.test.js'), CASES);
    const childEnv = { ...process.env, ...env };
    delete childEnv.NODE_TEST_CONTEXT;
    const result = spawnSync(process.execPath, ['--test', `--test-reporter=${reporter}`, 'cases.test.js'], {
      cwd: dir,
      env: childEnv,
      encoding: 'utf8',
    });
    return { status: result.status, output: result.stdout + result.stderr };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('the short report shows each failure in full and closes with the counts', () => {
  const { status, output } = runReporter({ SORVIK_VERBOSE: '', npm_config_loglevel: '' });
  assert.equal(status, 1);
  assert.match(output, /✖ .*cases\.test\.js: a failing case\n/);
  assert.match(output, /AssertionError \[ERR_ASSERTION\]: Expected values to be strictly equal:[\s\S]*2 !== 3/);
  assert.match(output, /What .*cases\.test\.js printed:\n {2}printed by the file\n/);
  assert.doesNotMatch(output, /a passing case|a group/, 'passing tests and parents of failures are not listed');
  assert.match(output, /^ℹ pass 2$/m);
  assert.match(output, /^ℹ fail 2$/m);
  assert.match(output, /\n2 passed, 2 failed, 1 skipped\n$/);
});

test('the verbose switch reports every test as TAP', () => {
  const { status, output } = runReporter({ SORVIK_VERBOSE: '1' });
  assert.equal(status, 1);
  assert.match(output, /^TAP version 13$/m);
  assert.match(output, /^ok 1 - a passing case$/m);
  assert.match(output, /^# fail 2$/m);
});
