'use strict';

const binding = require('./lib/load-binding');
const { guardMatrixFunction } = require('./lib/matrix-guard');
const { align } = require('./lib/align');
const { prepareAlignmentInput } = require('./lib/alignment-input');
const { createPool } = require('./lib/pool');
const { levenshteinDistance, levenshteinDistances } = require('./lib/distance');
const { errorRates, corpusErrorRates } = require('./lib/error-rates');
const { readTranscripts, pairTranscripts } = require('./lib/transcripts');
const { compareSystems } = require('./lib/compare-systems');

module.exports = {
  computeLevenshteinDistanceMatrix: guardMatrixFunction(
    'computeLevenshteinDistanceMatrix',
    binding.computeLevenshteinDistanceMatrix,
  ),
  computeSorvikDistanceMatrix: guardMatrixFunction('computeSorvikDistanceMatrix', binding.computeSorvikDistanceMatrix),
  sorvikBeamSearch: binding.sorvikBeamSearch,
  align,
  prepareAlignmentInput,
  errorRates,
  corpusErrorRates,
  readTranscripts,
  pairTranscripts,
  compareSystems,
  createPool,
  levenshteinDistance,
  levenshteinDistances,
};
