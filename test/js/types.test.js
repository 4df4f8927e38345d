'use strict';

// Compiles typed usage against the shipped declarations. The usage files also
// hold wrong usages marked @ts-expect-error, so declarations that are too
// loose fail here as well as declarations that are wrong.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..', '..');

function tsc(args, cwd) {
  const manifest = require.resolve('typescript/package.json');
  const bin = path.join(path.dirname(manifest), require(manifest).bin.tsc);
  const result = spawnSync(process.execPath, [bin, ...args], { cwd, encoding: 'utf8' });
  assert.equal(result.error, undefined);
  return result;
}

test('the declarations accept the typed usage and reject the wrong usages', () => {
  const result = tsc(['-p', path.join(root, 'test', 'types', 'tsconfig.json')], root);
  assert.equal(result.status, 0, `tsc failed:\n${result.stdout}${result.stderr}`);
});

test('every export of both entries is declared', (t) => {
  const names = Object.keys(require('../..'));
  assert.ok(names.length >= 3);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-types-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  // Relative imports of the entry files resolve to their declaration files.
  const entry = (file) => JSON.stringify(path.relative(dir, path.join(root, file)).split(path.sep).join('/'));
  const touchAll = names.map((name) => `export const ${name}Export = m.${name};`).join('\n');
  fs.writeFileSync(path.join(dir, 'all.cts'), `import m = require(${entry('index.js')});\n${touchAll}\n`);
  fs.writeFileSync(path.join(dir, 'all.mts'), `import * as m from ${entry('index.mjs')};\n${touchAll}\n`);
  const options = ['--noEmit', '--strict', '--module', 'nodenext', '--types', '', 'all.cts', 'all.mts'];
  const result = tsc(options, dir);
  assert.equal(result.status, 0, `undeclared exports:\n${result.stdout}${result.stderr}`);
});
