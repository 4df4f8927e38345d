#!/usr/bin/env node
'use strict';

// Install step: use the bundled prebuilt binary for this platform and
// architecture when there is one and it loads; otherwise compile the module
// from source with cmake-js, as a development checkout always does.
// SORVIK_NATIVE_BUILD_FROM_SOURCE=1 forces the source build.

const { spawnSync } = require('child_process');
const fs = require('fs');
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

function buildFromSource() {
  const cmakeJs = require.resolve('cmake-js/bin/cmake-js');
  const result = spawnSync(process.execPath, [cmakeJs, 'compile', '--parallel', '4'], {
    cwd: path.join(__dirname, '..'),
    stdio: 'inherit',
  });
  if (result.error) throw result.error;
  return result.status === null ? 1 : result.status;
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

module.exports = { prebuiltProblem, prebuiltToolsProblem };
