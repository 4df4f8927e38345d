// Typed usage of the package through its ES module entry: named exports and
// the default export carry the same declarations as the CommonJS entry.

import sorvikNative, { computeSorvikDistanceMatrix, sorvikBeamSearch, type DistanceMatrices } from 'sorvik_native';

const matrices: DistanceMatrices = computeSorvikDistanceMatrix('a<b', 'ab', true);
const rows: number[][] = sorvikNative.computeLevenshteinDistanceMatrix('abc', '');
const segments: [number, number, number][] = sorvikBeamSearch({
  ref: '',
  hyp: '',
  refMaxIndex: -1,
  hypMaxIndex: -1,
  refCharTypes: [],
  hypCharTypes: [],
  refIndexMap: [],
  hypIndexMap: [],
  backtraceNodeSet: [],
  unambiguousMatches: [],
});

// @ts-expect-error the default export has no such function
sorvikNative.computeHammingDistance('a', 'b');
// @ts-expect-error with backtrace true the result is an object, not rows
const notRows: number[][] = sorvikNative.computeSorvikDistanceMatrix('a', 'b', true);

export const used = [matrices, rows, segments, notRows];
