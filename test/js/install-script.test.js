'use strict';

// The install step's test of a bundled prebuilt binary: only one that exists,
// loads and has the three functions lets the install skip the source build.

const test = require('node:test');
const assert = require('node:assert/strict');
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
