'use strict';

const binding = require('./lib/load-binding');

module.exports = {
  computeLevenshteinDistanceMatrix: binding.computeLevenshteinDistanceMatrix,
  computeSorvikDistanceMatrix: binding.computeSorvikDistanceMatrix,
  sorvikBeamSearch: binding.sorvikBeamSearch,
};
