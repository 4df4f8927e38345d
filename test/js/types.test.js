'use strict';

// Compiles the typed usage files against the shipped declarations. The usage
// files also hold wrong usages marked @ts-expect-error, so declarations that
// are too loose fail here as well as declarations that are wrong.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');

const root = path.join(__dirname, '..', '..');

test('the declarations accept the typed usage and reject the wrong usages', () => {
  const manifest = require.resolve('typescript/package.json');
  const tsc = path.join(path.dirname(manifest), require(manifest).bin.tsc);
  const result = spawnSync(process.execPath, [tsc, '-p', path.join(root, 'test', 'types', 'tsconfig.json')], {
    cwd: root,
    encoding: 'utf8',
  });
  assert.equal(result.error, undefined);
  assert.equal(result.status, 0, `tsc failed:\n${result.stdout}${result.stderr}`);
});
