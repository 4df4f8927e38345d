'use strict';

// What lib/load-tools.js is in the web build: the tools over the WebAssembly
// instance, so that lib/'s checks, normalisation and segment building run
// unchanged over either engine.

module.exports = require('./wasm-tools').tools;
