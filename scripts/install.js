#!/usr/bin/env node
'use strict';

// Install step: use the bundled prebuilt binary for this platform and
// architecture when there is one and it loads; otherwise compile the module
// from source with cmake-js, as a development checkout always does.
// SORVIK_NATIVE_BUILD_FROM_SOURCE=1 forces the source build.
//
// The build tools (cmake-js and the Node-API headers) are optional peer
// dependencies, not dependencies: an install that uses the prebuilt binary
// needs none of them, and npm does not fetch optional peers. A source build
// finds them beside the package (a checkout has them as dev dependencies);
// where they are missing the install stops with the command that adds them.

const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { BINARIES, BINARY_NAME, prebuiltPath } = require('../lib/binding-candidates');

const EXPECTED_EXPORTS = [
  'computeLevenshteinDistanceMatrix',
  'computeSorvikDistanceMatrix',
  'sorvikBeamSearch',
];

// Why the prebuilt binary cannot be used, or null when it can.
function prebuiltProblem(file) {
  if (!fs.existsSync(file)) return 'none bundled';
  try {
    const binding = require(file);
    const missing = EXPECTED_EXPORTS.filter((name) => typeof binding[name] !== 'function');
    return missing.length === 0 ? null : `it lacks ${missing.join(', ')}`;
  } catch (error) {
    return `it does not load: ${String(error && error.message).split('\n')[0]}`;
  }
}

// Why the prebuilt tools binary beside it cannot be used, or null when it can.
function prebuiltToolsProblem(file) {
  if (!fs.existsSync(file)) return 'no tools binary bundled';
  try {
    require(file);
    return null;
  } catch (error) {
    return `the tools binary does not load: ${String(error && error.message).split('\n')[0]}`;
  }
}

const BUILD_TOOLS = ['cmake-js@8', 'node-addon-api@8', 'node-api-headers@1'];

// The build tools that cannot be found from the package's folder.
function missingBuildTools(root = path.join(__dirname, '..')) {
  return BUILD_TOOLS.filter((tool) => {
    const name = tool.slice(0, tool.lastIndexOf('@'));
    try {
      require.resolve(`${name}/package.json`, { paths: [root] });
      return false;
    } catch {
      return true;
    }
  });
}

// npm's own switch (--loglevel verbose, --verbose) or SORVIK_VERBOSE=1 shows
// the whole build as it runs; otherwise its output goes to build/install.log
// and is printed in full only when the build fails.
function verbose(env = process.env) {
  return env.SORVIK_VERBOSE === '1' || ['verbose', 'silly'].includes(env.npm_config_loglevel);
}

function buildFromSource() {
  const missing = missingBuildTools();
  if (missing.length > 0) {
    console.error(
      `sorvik_native: a source build needs ${missing.join(', ')}, which are not installed. ` +
        `Add them to the project and build again:\n  npm install --save-dev ${BUILD_TOOLS.join(' ')}\n  npm rebuild sorvik_native`,
    );
    return 1;
  }
  const root = path.join(__dirname, '..');
  const cmakeJs = require.resolve('cmake-js/bin/cmake-js', { paths: [root] });
  const args = [cmakeJs, 'compile', '--parallel', '4'];
  const started = Date.now();
  if (verbose()) {
    const result = spawnSync(process.execPath, args, { cwd: root, stdio: 'inherit' });
    if (result.error) throw result.error;
    return result.status === null ? 1 : result.status;
  }
  // One file for both streams keeps their lines in order. It is written
  // outside build/, which cmake-js empties when it retries a failed build,
  // and moved there afterwards.
  const logFile = path.join(root, 'build', 'install.log');
  const runningLog = path.join(os.tmpdir(), `sorvik_native-install-${process.pid}.log`);
  const log = fs.openSync(runningLog, 'w');
  let result;
  try {
    result = spawnSync(process.execPath, args, { cwd: root, stdio: ['ignore', log, log] });
  } finally {
    fs.closeSync(log);
  }
  const output = fs.readFileSync(runningLog, 'utf8');
  fs.unlinkSync(runningLog);
  fs.mkdirSync(path.dirname(logFile), { recursive: true });
  fs.writeFileSync(logFile, output);
  if (result.error) throw result.error;
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  if (result.status !== 0) {
    process.stderr.write(output);
    console.error(`sorvik_native: the build failed after ${seconds} s (log: ${logFile})`);
    return result.status === null ? 1 : result.status;
  }
  const built = Object.values(BINARIES).map((binary) => binary.fileName).join(' and ');
  console.log(
    `sorvik_native: built ${built} into ${path.join(root, 'build', 'Release')} in ${seconds} s ` +
      '(log: build/install.log; SORVIK_VERBOSE=1 or --loglevel verbose shows it as it runs)',
  );
  return 0;
}

function main() {
  const target = `${process.platform}-${process.arch}`;
  if (process.env.SORVIK_NATIVE_BUILD_FROM_SOURCE === '1') {
    console.log('sorvik_native: building from source (SORVIK_NATIVE_BUILD_FROM_SOURCE=1)');
    return buildFromSource();
  }
  const file = prebuiltPath(process.platform, process.arch, undefined, BINARY_NAME);
  const problem =
    prebuiltProblem(file) ||
    prebuiltToolsProblem(prebuiltPath(process.platform, process.arch, undefined, BINARIES.tools.fileName));
  if (problem === null) {
    console.log(`sorvik_native: using the prebuilt binary for ${target}`);
    return 0;
  }
  console.log(`sorvik_native: building from source (prebuilt binary for ${target}: ${problem})`);
  return buildFromSource();
}

if (require.main === module) {
  process.exitCode = main();
}

module.exports = { prebuiltProblem, prebuiltToolsProblem, missingBuildTools, verbose };
