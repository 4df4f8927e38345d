#!/usr/bin/env node
// Configures, builds and runs the native unit tests with CMake and CTest.
//
// The tests join the build tree that `npm install` made (build/), so the
// cores it compiled are reused rather than built a second time; without one
// (a checkout never installed) they get a tree of their own,
// build/native-tests. The output of the three steps goes to
// build/native-tests.log and is printed in full only when a step fails;
// SORVIK_VERBOSE=1 (or npm's --loglevel verbose) shows it as it runs.
// Arguments are passed on to the configure step.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { verbose } = require('./install');

const root = path.resolve(__dirname, '..');
const jobs = String(Math.max(1, Math.min(os.cpus().length, 8)));

// The install's tree, when there is one made by cmake-js.
function installTree() {
  const dir = path.join(root, 'build');
  try {
    return /^CMAKE_JS_VERSION:/m.test(fs.readFileSync(path.join(dir, 'CMakeCache.txt'), 'utf8')) ? dir : null;
  } catch {
    return null;
  }
}

const buildDir = installTree() || path.join(root, 'build', 'native-tests');
const logFile = path.join(root, 'build', 'native-tests.log');
const showAll = verbose();
fs.mkdirSync(path.dirname(logFile), { recursive: true });
fs.writeFileSync(logFile, '');

// Runs one step; its output goes to the log (or the terminal), and a failure
// prints the log and ends the run with the step's status.
function run(command, args) {
  let result;
  if (showAll) {
    result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  } else {
    const log = fs.openSync(logFile, 'a');
    try {
      result = spawnSync(command, args, { cwd: root, stdio: ['ignore', log, log] });
    } finally {
      fs.closeSync(log);
    }
  }
  if (result.error) {
    console.error(`could not run ${command}: ${result.error.message}`);
    process.exit(1);
  }
  if (result.status !== 0) {
    if (!showAll) process.stderr.write(fs.readFileSync(logFile, 'utf8'));
    console.error(`native tests: "${command} ${args.join(' ')}" failed (log: ${path.relative(root, logFile)})`);
    process.exit(result.status === null ? 1 : result.status);
  }
}

// The host and the Node-API headers, for the test module that checks the call
// guard inside Node itself.
const nodeApiIncludes = [
  require('node-api-headers').include_dir,
  path.dirname(require.resolve('node-addon-api/package.json')),
].join(';');

const started = Date.now();
run('cmake', [
  '-S', root, '-B', buildDir, '-DSORVIK_NATIVE_TESTS=ON',
  `-DSORVIK_NODE_EXECUTABLE=${process.execPath}`,
  `-DSORVIK_NODE_API_INCLUDE_DIRS=${nodeApiIncludes}`,
  ...process.argv.slice(2),
]);
run('cmake', ['--build', buildDir, '--parallel', jobs]);
const built = Date.now();
run('ctest', ['--test-dir', buildDir, '--output-on-failure', '--parallel', jobs]);

if (!showAll) {
  // CTest's own closing line, e.g. "100% tests passed, 0 tests failed out of 250".
  const summary = fs.readFileSync(logFile, 'utf8').match(/^\d+% tests passed.*$/m);
  const seconds = (milliseconds) => (milliseconds / 1000).toFixed(1);
  console.log(
    `native tests (${path.relative(root, buildDir)}): built in ${seconds(built - started)} s, ` +
      `run in ${seconds(Date.now() - built)} s; ${summary ? summary[0] : 'no CTest summary found'}`,
  );
}
