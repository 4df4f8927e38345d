'use strict';

// Loads the compiled module. Throws one Error that says how to build it when
// the binary is missing.

const path = require('node:path');

// SORVIK_NATIVE_BINARY points the package at another build of the module (the
// sanitized one of scripts/sanitize.sh); by default it is the release build.
const binaryPath =
  process.env.SORVIK_NATIVE_BINARY || path.join(__dirname, '..', 'build', 'Release', 'sorvik_native.node');

function loadBinding() {
  try {
    return require(binaryPath);
  } catch (error) {
    if (error && error.code === 'MODULE_NOT_FOUND') {
      throw new Error(
        `sorvik_native: the native module is not built (looked for ${binaryPath}). ` +
          'Build it with "npm install" (or "npm run build") in the package folder; ' +
          'this needs cmake and a C++17 compiler.',
      );
    }
    throw error;
  }
}

module.exports = loadBinding();
