'use strict';

const binding = require('./lib/load-binding');
const { align } = require('./lib/align');
const { prepareAlignmentInput } = require('./lib/alignment-input');
const { errorRates } = require('./lib/error-rates');

module.exports = {
  computeLevenshteinDistanceMatrix: binding.computeLevenshteinDistanceMatrix,
  computeSorvikDistanceMatrix: binding.computeSorvikDistanceMatrix,
  sorvikBeamSearch: binding.sorvikBeamSearch,
  align,
  prepareAlignmentInput,
  errorRates,
};
