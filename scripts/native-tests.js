#!/usr/bin/env node
// Configures, builds and runs the native unit tests with CMake and CTest.
'use strict';

const { spawnSync } = require('node:child_process');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const buildDir = path.join(root, 'build', 'native-tests');
const jobs = String(Math.max(1, Math.min(os.cpus().length, 8)));

function run(command, args) {
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (result.error) {
    console.error(`could not run ${command}: ${result.error.message}`);
    process.exit(1);
  }
  if (result.status !== 0) {
    process.exit(result.status === null ? 1 : result.status);
  }
}

run('cmake', ['-S', root, '-B', buildDir, '-DSORVIK_NATIVE_TESTS=ON', ...process.argv.slice(2)]);
run('cmake', ['--build', buildDir, '--parallel', jobs]);
run('ctest', ['--test-dir', buildDir, '--output-on-failure', '--parallel', jobs]);
