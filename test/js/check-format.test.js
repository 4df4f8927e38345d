'use strict';

// scripts/check-format.sh in a small repository of its own: it fails on a
// file laid out otherwise than .clang-format says and on an include written
// from the file's folder, names exactly those files, and --fix rewrites both
// so that the check then passes.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const root = path.resolve(__dirname, '..', '..');
// git, bash and clang-format run without the sanitizer runtimes that the
// sanitized test run preloads into node (they would report their own leaks).
const { LD_PRELOAD: _preloaded, ...env } = process.env;
const tool = spawnSync('clang-format', ['--version'], { env });
const skip = tool.error ? 'clang-format is not installed' : false;

const files = {
  // As .clang-format lays it out, every include from the root.
  'score/tidy.hpp': '#pragma once\n\nnamespace sorvik {\n\nint tidy();\n\n}  // namespace sorvik\n',
  'score/tidy.cpp': '#include "score/tidy.hpp"\n\nnamespace sorvik {\n\nint tidy() { return 1; }\n\n}  // namespace sorvik\n',
  // Two-space indents.
  'score/untidy.cpp': '#include "score/tidy.hpp"\n\nint untidy() {\n  return 2;\n}\n',
  // Laid out well, but the include names the header beside it.
  'prepare/beside.cpp': '#include "beside.hpp"\n\nint beside() { return 3; }\n',
  'prepare/beside.hpp': '#pragma once\n\nint beside();\n',
  // Found nowhere: a header generated at build time, left alone.
  'binding/generated.cpp': '#include "generated_header.hpp"\n\nint generated() { return 4; }\n',
};

function run(dir, ...args) {
  return spawnSync('bash', [path.join(dir, 'scripts', 'check-format.sh'), ...args], { cwd: dir, encoding: 'utf8', env });
}

test('check-format names the files laid out otherwise or including by folder, and --fix mends them', { skip }, (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-format-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.mkdirSync(path.join(dir, 'scripts'));
  fs.copyFileSync(path.join(root, 'scripts', 'check-format.sh'), path.join(dir, 'scripts', 'check-format.sh'));
  fs.copyFileSync(path.join(root, '.clang-format'), path.join(dir, '.clang-format'));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  assert.equal(spawnSync('git', ['init', '-q'], { cwd: dir, env }).status, 0);
  assert.equal(spawnSync('git', ['add', '.'], { cwd: dir, env }).status, 0);

  const check = run(dir);
  assert.equal(check.status, 1, check.stdout + check.stderr);
  const named = check.stderr.split('\n').filter((line) => line.startsWith('  ')).map((line) => line.trim());
  assert.deepEqual(named.sort(), ['prepare/beside.cpp', 'score/untidy.cpp']);
  assert.match(check.stderr, /2 of 6 C\+\+ files/);

  assert.equal(run(dir, '--fix').status, 0);
  assert.equal(fs.readFileSync(path.join(dir, 'score/untidy.cpp'), 'utf8'), '#include "score/tidy.hpp"\n\nint untidy() { return 2; }\n');
  assert.match(fs.readFileSync(path.join(dir, 'prepare/beside.cpp'), 'utf8'), /^#include "prepare\/beside\.hpp"\n/);
  assert.equal(fs.readFileSync(path.join(dir, 'binding/generated.cpp'), 'utf8'), files['binding/generated.cpp']);
  const again = run(dir);
  assert.equal(again.status, 0, again.stderr);
  assert.match(again.stdout, /6 C\+\+ files as \.clang-format lays them out/);
});
