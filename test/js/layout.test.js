'use strict';

// The layout's boundaries, read from the sources: the shipped code needs
// nothing of the tests or the benchmarks; the tests need nothing of the
// benchmarks; the benchmarks reach into test/ only for what both share (the
// plain references and test-only models of test/reference/, the seeded
// inputs of test/inputs/, the recorded outputs of test/corpus/). A require()
// or #include across these lines is a fault here, so that a test-only model
// cannot drift back into the shipped tree unnoticed.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..', '..');
const SKIPPED = new Set(['node_modules', 'build', 'prebuilds', 'corpus', 'dist', '.git']);

function sourcesUnder(folder, pattern) {
  const found = [];
  const visit = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      if (SKIPPED.has(entry.name)) continue;
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) visit(full);
      else if (pattern.test(entry.name)) found.push(full);
    }
  };
  visit(path.join(root, folder));
  return found;
}

// Each relative require() and each quoted #include, as a path from the root.
function dependencies(file) {
  const text = fs.readFileSync(file, 'utf8');
  const found = [];
  for (const [, request] of text.matchAll(/\brequire\(\s*['"](\.{1,2}\/[^'"]*)['"]\s*\)/g)) {
    found.push(path.relative(root, path.resolve(path.dirname(file), request)).split(path.sep).join('/'));
  }
  for (const [, header] of text.matchAll(/^#include "([^"]+)"/gm)) {
    const beside = path.resolve(path.dirname(file), header);
    found.push(path.relative(root, fs.existsSync(beside) ? beside : path.join(root, header)).split(path.sep).join('/'));
  }
  return found;
}

function crossings(folders, allowed) {
  const found = [];
  for (const folder of folders) {
    for (const file of sourcesUnder(folder, /\.(c?js|mjs|cpp|hpp)$/)) {
      for (const target of dependencies(file)) {
        if (!allowed(target)) found.push(`${path.relative(root, file)} -> ${target}`);
      }
    }
  }
  return found;
}

const SHARED = /^test\/(reference|inputs|corpus)\//;

test('the shipped code, the tests and the benchmarks reach each other only through what they share', () => {
  const shipped = ['lib', 'bin', 'binding', 'matrix', 'beam', 'score', 'prepare', 'wasm', 'web'];
  assert.deepEqual(crossings(shipped, (target) => !/^(test|bench)\//.test(target)), []);
  assert.deepEqual(crossings(['test'], (target) => !target.startsWith('bench/')), []);
  assert.deepEqual(crossings(['bench'], (target) => !target.startsWith('test/') || SHARED.test(target)), []);
  // and the shared folders need nothing of either side's own files
  const sharedFolders = ['test/reference', 'test/inputs'];
  assert.deepEqual(crossings(sharedFolders, (target) => !target.startsWith('bench/') && (!target.startsWith('test/') || SHARED.test(target))), []);
});
