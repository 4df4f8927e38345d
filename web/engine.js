'use strict';

// The web entry's functions: lib/'s own, over the WebAssembly engine (the
// bundle of scripts/build-web.js resolves lib/load-tools.js to
// web/load-tools.js), and instantiating and attaching the engine.

const { attach, attached, memoryBytes, tools } = require('./wasm-tools');
const { instantiate } = require('./instantiate');
const { errorRates, corpusErrorRates } = require('../lib/error-rates');
const { align } = require('../lib/align');
const { levenshteinDistance, levenshteinDistances } = require('../lib/distance');

module.exports = {
  instantiate,
  attach,
  attached,
  memoryBytes,
  tools,
  errorRates,
  corpusErrorRates,
  align,
  levenshteinDistance,
  levenshteinDistances,
};
