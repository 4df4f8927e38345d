'use strict';

// Loads the compiled module: the local build if there is one, else the
// prebuilt binary shipped for this platform. Throws one Error listing what
// was tried, and why each failed, when none loads.

const { bindingCandidates, loadFirstBinding } = require('./binding-candidates');

module.exports = loadFirstBinding(bindingCandidates()).binding;
