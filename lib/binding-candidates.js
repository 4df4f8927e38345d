'use strict';

// Where the compiled module may be found, and loading the first of those
// places that works. Kept apart from load-binding.js so that the install
// script and the tests can use it without loading the module at require time.

const fs = require('fs');
const path = require('path');

const BINARY_NAME = 'sorvik_native.node';
const PACKAGE_ROOT = path.join(__dirname, '..');

// The package's two binaries: the module of the three matrix and search
// functions, and the package's own tools (scoring, distances, alignment
// preparation). Each can be replaced by a build named in its own variable.
const BINARIES = Object.freeze({
  native: Object.freeze({ fileName: BINARY_NAME, override: 'SORVIK_NATIVE_BINARY' }),
  tools: Object.freeze({ fileName: 'sorvik_tools.node', override: 'SORVIK_TOOLS_BINARY' }),
});

// The folder of the prebuilt binary for a platform and architecture, e.g.
// prebuilds/linux-x64. Node-API binaries do not depend on the Node version,
// so platform and architecture are the whole key.
function prebuiltPath(platform, arch, root, fileName = BINARY_NAME) {
  return path.join(root || PACKAGE_ROOT, 'prebuilds', `${platform}-${arch}`, fileName);
}

// The places searched, in order: a local build first (a developer's or a
// source install's), then the bundled prebuilt binary for the running
// platform and architecture. SORVIK_NATIVE_BINARY names one binary to use
// instead (another build of the module, such as a sanitized one); it is then
// the only candidate, so that a mistake there is not hidden by a fallback.
function bindingCandidates(root, env, binary = BINARIES.native) {
  const override = (env || process.env)[binary.override];
  if (override) {
    return [{ kind: `binary named by ${binary.override}`, file: path.resolve(override) }];
  }
  const base = root || PACKAGE_ROOT;
  return [
    { kind: 'build output', file: path.join(base, 'build', 'Release', binary.fileName) },
    { kind: 'prebuilt binary', file: prebuiltPath(process.platform, process.arch, base, binary.fileName) },
  ];
}

function loadFailureMessage(attempts) {
  const lines = attempts.map((a) => `  - ${a.kind} ${a.file}: ${a.reason}`);
  return [
    `sorvik_native: the native module is not built, or does not load, for ` +
      `${process.platform}-${process.arch} (Node.js ${process.version}). Tried:`,
    ...lines,
    'Build it from source with "npm install" (or "npm run build") in the package folder, or ' +
      'run "npm rebuild sorvik_native" in a project that depends on it; a source build needs ' +
      'cmake and a C++17 compiler. Without a native binary, errorRates, corpusErrorRates, align and ' +
      'levenshteinDistance(s) also run on the WebAssembly build: import them from "sorvik_native/web" ' +
      'and await its init() first.',
  ].join('\n');
}

// Loads the first candidate that exists and loads. Throws one Error naming
// every candidate and why it failed; the individual errors are kept in
// `attempts` on that Error.
function loadFirstBinding(candidates) {
  const attempts = [];
  for (const candidate of candidates) {
    if (!fs.existsSync(candidate.file)) {
      attempts.push({ kind: candidate.kind, file: candidate.file, reason: 'not found' });
      continue;
    }
    try {
      return { binding: require(candidate.file), file: candidate.file, kind: candidate.kind };
    } catch (error) {
      const reason = error && error.message ? error.message.split('\n')[0] : String(error);
      attempts.push({ kind: candidate.kind, file: candidate.file, reason, error });
    }
  }
  const failure = new Error(loadFailureMessage(attempts));
  failure.code = 'SORVIK_NATIVE_NOT_LOADED';
  failure.attempts = attempts;
  throw failure;
}

module.exports = { BINARY_NAME, BINARIES, bindingCandidates, loadFirstBinding, prebuiltPath };
