'use strict';

// Loads the package's tools binary (scoring, distances and alignment
// preparation in native code) the same way as the module itself: the local
// build first, then the prebuilt binary for this platform.

const { BINARIES, bindingCandidates, loadFirstBinding } = require('./binding-candidates');

module.exports = loadFirstBinding(bindingCandidates(undefined, undefined, BINARIES.tools)).binding;
