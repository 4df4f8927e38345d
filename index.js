'use strict';

const binding = require('./lib/load-binding');
const { guardMatrixFunction } = require('./lib/matrix-guard');

module.exports = {
  computeLevenshteinDistanceMatrix: guardMatrixFunction(
    'computeLevenshteinDistanceMatrix',
    binding.computeLevenshteinDistanceMatrix,
  ),
  computeSorvikDistanceMatrix: guardMatrixFunction('computeSorvikDistanceMatrix', binding.computeSorvikDistanceMatrix),
  sorvikBeamSearch: binding.sorvikBeamSearch,
};
