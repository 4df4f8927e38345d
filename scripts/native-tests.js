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

// The host and the Node-API headers, for the test module that checks the call
// guard inside Node itself.
const nodeApiIncludes = [
  require('node-api-headers').include_dir,
  path.dirname(require.resolve('node-addon-api/package.json')),
].join(';');

run('cmake', [
  '-S', root, '-B', buildDir, '-DSORVIK_NATIVE_TESTS=ON',
  `-DSORVIK_NODE_EXECUTABLE=${process.execPath}`,
  `-DSORVIK_NODE_API_INCLUDE_DIRS=${nodeApiIncludes}`,
  ...process.argv.slice(2),
]);
run('cmake', ['--build', buildDir, '--parallel', jobs]);
run('ctest', ['--test-dir', buildDir, '--output-on-failure', '--parallel', jobs]);
