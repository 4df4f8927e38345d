'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { runNode, describe, lastJsonLine } = require('./fixtures/run-child');
const { runToolsInWorkers } = require('./fixtures/tools-in-workers');

const root = path.resolve(__dirname, '..', '..');
// The binary the package entry loads: SORVIK_NATIVE_BINARY when set (the
// sanitized run), else the release build.
const binaryPath = process.env.SORVIK_NATIVE_BINARY || path.join(root, 'build', 'Release', 'sorvik_native.node');
const EXPORT_NAMES = ['computeLevenshteinDistanceMatrix', 'computeSorvikDistanceMatrix', 'sorvikBeamSearch'];
// The package's second binary, registered the same way.
const toolsBinaryPath = process.env.SORVIK_TOOLS_BINARY || path.join(root, 'build', 'Release', 'sorvik_tools.node');
const TOOLS_EXPORT_NAMES = [
  'levenshteinDistance',
  'levenshteinDistanceOfIds',
  'levenshteinDistances',
  'scoreTexts',
  'scoreTokenIds',
  'findOptimalCells',
  'findWordAlignedNodes',
  'alignDelimited',
];
// The package entry adds the word aligner, written in JavaScript, the error
// rates, the worker-thread pool and the distance functions of the tools
// binary after the binary's three functions.
const PACKAGE_EXPORT_NAMES = [
  ...EXPORT_NAMES,
  'align',
  'prepareAlignmentInput',
  'errorRates',
  'corpusErrorRates',
  'readTranscripts',
  'pairTranscripts',
  'compareSystems',
  'createPool',
  'levenshteinDistance',
  'levenshteinDistances',
];

test('exports exactly its functions, in order', async (t) => {
  const sources = [
    ['package entry', () => require(root), PACKAGE_EXPORT_NAMES],
    ['built binary', () => require(binaryPath), EXPORT_NAMES],
    ['tools binary', () => require(toolsBinaryPath), TOOLS_EXPORT_NAMES],
  ];
  for (const [name, load, names] of sources) {
    await t.test(name, () => {
      const exports = load();
      assert.deepEqual(Reflect.ownKeys(exports), names);
      for (const key of names) {
        assert.equal(typeof exports[key], 'function', key);
      }
    });
  }
});

test('both binaries set their functions as ordinary properties', () => {
  const raw = require(binaryPath);
  for (const [binary, names] of [[raw, EXPORT_NAMES], [require(toolsBinaryPath), TOOLS_EXPORT_NAMES]]) {
    for (const key of names) {
      const descriptor = Object.getOwnPropertyDescriptor(binary, key);
      assert.equal(descriptor.writable, true, key);
      assert.equal(descriptor.enumerable, true, key);
      assert.equal(descriptor.configurable, true, key);
      // Created without a name of its own.
      assert.equal(binary[key].name, '', key);
    }
  }
  // The package entry hands back the binary's beam search itself; its two
  // matrix functions are the binary's behind the heap-limit guard
  // (lib/matrix-guard.js), which matrix-guard.test.js holds to the binary's
  // exact results and errors.
  const entry = require(root);
  assert.equal(entry.sorvikBeamSearch, raw.sorvikBeamSearch);
  for (const key of EXPORT_NAMES.slice(0, 2)) {
    assert.notEqual(entry[key], raw[key], key);
    assert.equal(entry[key].name, key);
  }
});

test('the package entry says how to build a missing binary', (t) => {
  // A copy of the package's JavaScript files without any build folder.
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-unbuilt-'));
  t.after(() => fs.rmSync(copy, { recursive: true, force: true }));
  fs.copyFileSync(path.join(root, 'index.js'), path.join(copy, 'index.js'));
  fs.copyFileSync(path.join(root, 'package.json'), path.join(copy, 'package.json'));
  fs.cpSync(path.join(root, 'lib'), path.join(copy, 'lib'), { recursive: true });
  // A binary named by SORVIK_NATIVE_BINARY or SORVIK_TOOLS_BINARY would load
  // in place of the missing build.
  for (const variable of ['SORVIK_NATIVE_BINARY', 'SORVIK_TOOLS_BINARY']) {
    const named = process.env[variable];
    delete process.env[variable];
    t.after(() => {
      if (named !== undefined) process.env[variable] = named;
    });
  }

  assert.throws(
    () => require(copy),
    (error) => {
      assert.ok(error instanceof Error);
      assert.match(error.message, /npm install/);
      assert.match(error.message, /not built/);
      return true;
    },
  );
});

// The sanitized run names both binaries; each variable must reach the
// package's loading of its own binary.
test('the package loads the binaries named by SORVIK_NATIVE_BINARY and SORVIK_TOOLS_BINARY', (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-named-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const toolsPath = process.env.SORVIK_TOOLS_BINARY || path.join(root, 'build', 'Release', 'sorvik_tools.node');
  const named = { SORVIK_NATIVE_BINARY: path.join(folder, 'native.node'), SORVIK_TOOLS_BINARY: path.join(folder, 'tools.node') };
  fs.copyFileSync(binaryPath, named.SORVIK_NATIVE_BINARY);
  fs.copyFileSync(toolsPath, named.SORVIK_TOOLS_BINARY);
  const script = `
    const sorvik = require(${JSON.stringify(root)});
    const loaded = Object.keys(require.cache).filter((file) => file.endsWith('.node'));
    console.log(JSON.stringify({ loaded, distance: sorvik.levenshteinDistance(['a', 'b'], ['b']), rows: sorvik.computeLevenshteinDistanceMatrix('a', 'b').length }));
  `;
  const { execFileSync } = require('node:child_process');
  const report = JSON.parse(execFileSync(process.execPath, ['-e', script], { env: { ...process.env, ...named }, encoding: 'utf8' }));
  assert.deepEqual(report.loaded.sort(), [named.SORVIK_NATIVE_BINARY, named.SORVIK_TOOLS_BINARY].sort());
  assert.equal(report.distance, 1);
  assert.equal(report.rows, 2);
});

// Each load of the tools binary (a copy under another name on one thread, a
// worker, a worker ended while it calls) registers its functions afresh; no
// load disturbs another.
test('the tools binary registers again on every load, in workers too', async (t) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-tools-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const copies = ['first.node', 'second.node'].map((name) => path.join(folder, name));
  for (const copy of copies) fs.copyFileSync(toolsBinaryPath, copy);
  const [first, second] = copies.map((copy) => require(copy));
  assert.notEqual(first.levenshteinDistance, second.levenshteinDistance);
  assert.deepEqual(Reflect.ownKeys(second), TOOLS_EXPORT_NAMES);
  assert.equal(first.levenshteinDistance('kitten', 'sitting'), 3);
  assert.equal(second.levenshteinDistance('kitten', 'sitting'), 3);
  assert.throws(() => second.levenshteinDistance('a', 'b', 2), RangeError);

  if (process.env.SORVIK_SANITIZED) {
    // Under the sanitizers, LeakSanitizer's tracer crashes at the exit of a
    // process whose workers loaded this binary: there the workers run in a
    // child process, checked for memory errors but not for leaks.
    const env = { ASAN_OPTIONS: `${process.env.ASAN_OPTIONS || ''}:detect_leaks=0` };
    const child = runNode([path.join(__dirname, 'fixtures', 'tools-in-workers.js'), copies[0]], { env });
    assert.equal(child.status, 0, describe(child));
    assert.deepEqual(lastJsonLine(child), [1, 1, 1]);
  } else {
    assert.deepEqual(await runToolsInWorkers(copies[0]), [1, 1, 1]);
  }
  // The main thread's registrations still work after the workers' ended.
  assert.equal(first.scoreTexts('a b', 'a c', new Float64Array(12), false), undefined);
  assert.equal(second.levenshteinDistance(['x'], []), 1);
});
