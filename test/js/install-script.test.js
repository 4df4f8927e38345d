'use strict';

// The install step's test of a bundled prebuilt binary: only one that exists,
// loads and has the three functions lets the install skip the source build.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { prebuiltProblem, verbose } = require('../../scripts/install');

const root = path.join(__dirname, '..', '..');

test('a prebuilt binary is used only when it exists, loads and exports the functions', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-install-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const write = (name, content) => {
    const file = path.join(dir, name);
    fs.writeFileSync(file, content);
    return file;
  };
  const cases = [
    ['the local build', path.join(root, 'build', 'Release', 'sorvik_native.node'), null],
    ['a missing file', path.join(dir, 'missing.node'), /^none bundled$/],
    ['a file that is no shared library', write('broken.node', 'not a library'), /^it does not load: .+/],
    [
      'a module without the functions',
      write('partial.js', 'module.exports = { computeSorvikDistanceMatrix() {} };'),
      /^it lacks computeLevenshteinDistanceMatrix, sorvikBeamSearch$/,
    ],
  ];
  for (const [label, file, expected] of cases) {
    const problem = prebuiltProblem(file);
    if (expected === null) assert.equal(problem, null, label);
    else assert.match(String(problem), expected, label);
  }
});

test('the build and the tests show everything only when asked to', () => {
  const cases = [
    [{}, false],
    [{ SORVIK_VERBOSE: '1' }, true],
    [{ SORVIK_VERBOSE: '0' }, false],
    [{ npm_config_loglevel: 'verbose' }, true],
    [{ npm_config_loglevel: 'silly' }, true],
    [{ npm_config_loglevel: 'notice' }, false],
    [{ npm_config_loglevel: 'silent' }, false],
  ];
  for (const [env, expected] of cases) assert.equal(verbose(env), expected, JSON.stringify(env));
});

// The install script in a folder of its own, with stand-ins for the build
// tools: a cmake-js that prints to both streams and ends with `status`
// (removing build/ on failure, as cmake-js's retry does).
function installWithFakeBuild(t, status) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-install-build-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const file of ['scripts/install.js', 'lib/binding-candidates.js']) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.copyFileSync(path.join(root, file), path.join(dir, file));
  }
  for (const name of ['cmake-js', 'node-addon-api', 'node-api-headers']) {
    fs.mkdirSync(path.join(dir, 'node_modules', name, 'bin'), { recursive: true });
    fs.writeFileSync(path.join(dir, 'node_modules', name, 'package.json'), JSON.stringify({ name, version: '8.0.0' }));
  }
  fs.writeFileSync(
    path.join(dir, 'node_modules', 'cmake-js', 'bin', 'cmake-js'),
    "console.log('step 1 of the build'); console.error('a warning'); console.log('step 2'); " +
      // cmake-js retries a failed build from scratch, emptying build/ first.
      `if (${status} !== 0) require('fs').rmSync('build', { recursive: true, force: true }); process.exitCode = ${status};`,
  );
  const result = spawnSync(process.execPath, [path.join(dir, 'scripts', 'install.js')], {
    cwd: dir,
    env: { ...process.env, SORVIK_NATIVE_BUILD_FROM_SOURCE: '1', SORVIK_VERBOSE: '', npm_config_loglevel: '' },
    encoding: 'utf8',
  });
  return { dir, status: result.status, stdout: result.stdout, stderr: result.stderr };
}

test('a source build prints what it built and keeps its own output in build/install.log', (t) => {
  const { dir, status, stdout, stderr } = installWithFakeBuild(t, 0);
  assert.equal(status, 0, stderr);
  assert.equal(stderr, '');
  assert.match(stdout, /^sorvik_native: building from source \(SORVIK_NATIVE_BUILD_FROM_SOURCE=1\)\nsorvik_native: built sorvik_native\.node and sorvik_tools\.node into .+ in [\d.]+ s .*\n$/);
  const log = fs.readFileSync(path.join(dir, 'build', 'install.log'), 'utf8');
  assert.equal(log, 'step 1 of the build\na warning\nstep 2\n', 'both streams, in order');
});

test('a failed source build prints its whole output and fails', (t) => {
  const { status, stdout, stderr } = installWithFakeBuild(t, 2);
  assert.equal(status, 2);
  assert.doesNotMatch(stdout, /built/);
  assert.match(stderr, /^step 1 of the build\na warning\nstep 2\nsorvik_native: the build failed after [\d.]+ s \(log: .+install\.log\)\n$/);
});
