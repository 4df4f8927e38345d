// ES module entry: a .node file cannot be imported directly, so this wraps
// the CommonJS entry and re-exports each of its named exports.

import sorvikNative from './index.js';

export const {
  computeLevenshteinDistanceMatrix,
  computeSorvikDistanceMatrix,
  sorvikBeamSearch,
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
} = sorvikNative;

export default sorvikNative;
