#!/usr/bin/env node
// Runs every benchmark file of this folder (each *.js file here but this one),
// one after another, each in its own Node.js process so that one benchmark's
// compiled code and heap do not colour the next; --expose-gc lets a benchmark
// start each measurement from a collected heap. Arguments are passed on.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const files = fs
  .readdirSync(__dirname)
  .filter((name) => name.endsWith('.js') && name !== path.basename(__filename))
  .sort();

let failed = 0;
for (const name of files) {
  console.log(`\n## ${name}\n`);
  const result = spawnSync(process.execPath, ['--expose-gc', path.join(__dirname, name), ...process.argv.slice(2)], {
    stdio: 'inherit',
  });
  if (result.status !== 0) {
    console.error(`${name} failed (${result.error ? result.error.message : `exit ${result.status}`})`);
    failed += 1;
  }
}
process.exitCode = failed === 0 ? 0 : 1;
