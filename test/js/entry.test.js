'use strict';

// The package entry points: the exports map for require and import, the ES
// module wrapper, and the loader's search for a binary that loads.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { bindingCandidates, loadFirstBinding } = require('../../lib/binding-candidates');

const root = path.join(__dirname, '..', '..');
const builtBinary = path.join(root, 'build', 'Release', 'sorvik_native.node');

test('require and import of the package name give the same functions', async () => {
  const cjs = require('sorvik_native');
  const esm = await import('sorvik_native');
  const functionNames = Object.keys(cjs).filter((name) => typeof cjs[name] === 'function');
  assert.ok(functionNames.includes('computeSorvikDistanceMatrix'));
  // Every export of the CommonJS entry is re-exported by name, and no more.
  assert.deepEqual(
    Object.keys(esm).filter((name) => name !== 'default').sort(),
    Object.keys(cjs).sort(),
  );
  for (const name of Object.keys(cjs)) {
    assert.equal(esm[name], cjs[name], name);
  }
  assert.equal(esm.default, cjs);
  assert.deepEqual(esm.computeSorvikDistanceMatrix('a<b', 'ab'), [
    [0, 1, 2, 3],
    [1, 0, 1, 2],
    [2, 1, 2, 1],
  ]);
});

test('the loader looks at the build output first, then the prebuilt binary for this platform', () => {
  const candidates = bindingCandidates('/pkg', {});
  assert.deepEqual(candidates, [
    { kind: 'build output', file: path.join('/pkg', 'build', 'Release', 'sorvik_native.node') },
    {
      kind: 'prebuilt binary',
      file: path.join('/pkg', 'prebuilds', `${process.platform}-${process.arch}`, 'sorvik_native.node'),
    },
  ]);
  // A binary named in the environment is the only place looked at.
  assert.deepEqual(bindingCandidates('/pkg', { SORVIK_NATIVE_BINARY: 'other/x.node' }), [
    { kind: 'binary named by SORVIK_NATIVE_BINARY', file: path.resolve('other/x.node') },
  ]);
});

test('the loader skips candidates that are missing or do not load', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-loader-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const missing = { kind: 'build output', file: path.join(dir, 'missing', 'sorvik_native.node') };
  const broken = { kind: 'prebuilt binary', file: path.join(dir, 'broken.node') };
  fs.writeFileSync(broken.file, 'not a shared library');

  const loaded = loadFirstBinding([missing, broken, { kind: 'build output', file: builtBinary }]);
  assert.equal(loaded.file, builtBinary);
  assert.equal(typeof loaded.binding.sorvikBeamSearch, 'function');

  assert.throws(
    () => loadFirstBinding([missing, broken]),
    (error) => {
      assert.equal(error.code, 'SORVIK_NATIVE_NOT_LOADED');
      assert.deepEqual(
        error.attempts.map((a) => [a.file, a.reason === 'not found']),
        [
          [missing.file, true],
          [broken.file, false],
        ],
      );
      // One message naming each file with its reason, and how to build.
      const lines = error.message.split('\n');
      assert.ok(lines.some((l) => l.includes(missing.file) && l.endsWith(': not found')), error.message);
      assert.ok(lines.some((l) => l.includes(broken.file) && l.includes(error.attempts[1].reason)));
      assert.notEqual(error.attempts[1].reason, '');
      assert.match(error.message, /not built/);
      assert.match(error.message, /npm install/);
      assert.match(error.message, /npm run build/);
      assert.match(error.message, /cmake and a C\+\+17 compiler/);
      return true;
    },
  );
});
