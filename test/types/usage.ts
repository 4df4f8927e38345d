// Typed usage of the package through its CommonJS entry, compiled by
// tsc --noEmit (test/js/types.test.js). Each @ts-expect-error line is a
// wrong usage that the declarations must reject: tsc fails if it is accepted.

import {
  computeLevenshteinDistanceMatrix,
  computeSorvikDistanceMatrix,
  sorvikBeamSearch,
  type BacktraceCode,
  type DistanceMatrices,
  type ScoreMatrix,
  type SegmentEndRow,
  type SorvikBeamSearchInput,
} from 'sorvik_native';

// Matrix functions: the overload picks the result shape from `backtrace`.
const plain: number[][] = computeLevenshteinDistanceMatrix('kitten', 'sitting');
const plainFalse: ScoreMatrix = computeSorvikDistanceMatrix(['a', '<', 'b'], 'ab', false);
const withTrace: DistanceMatrices = computeSorvikDistanceMatrix('a<b', ['a', 'b'], true);
const code: BacktraceCode = withTrace.backtraceMatrix[0][0];
const cell: number = withTrace.scoreMatrix[1][2];
const flag: boolean = Math.random() < 0.5;
const either: ScoreMatrix | DistanceMatrices = computeLevenshteinDistanceMatrix('a', 'b', flag);
const readonlyTokens: readonly string[] = ['x', 'y'];
computeLevenshteinDistanceMatrix(readonlyTokens, readonlyTokens);

// @ts-expect-error without backtrace the result is an array of rows, not an object
computeSorvikDistanceMatrix('a', 'b').scoreMatrix;
// @ts-expect-error with backtrace true the result is an object, not rows
const notRows: ScoreMatrix = computeSorvikDistanceMatrix('a', 'b', true);
// @ts-expect-error an explicit undefined backtrace is refused at run time
computeLevenshteinDistanceMatrix('a', 'b', undefined);
// @ts-expect-error tokens are strings, not numbers
computeLevenshteinDistanceMatrix([1, 2], 'ab');
// @ts-expect-error a boolean-typed flag may give either shape
const narrowed: DistanceMatrices = computeLevenshteinDistanceMatrix('a', 'b', flag);
// @ts-expect-error backtrace codes stop at 14
const badCode: BacktraceCode = 15;

// Beam search: the input object, property by property, and tuple rows.
const input: SorvikBeamSearchInput = {
  ref: '<ab>',
  hyp: '<ab>',
  refMaxIndex: 3,
  hypMaxIndex: 3,
  refCharTypes: [0, 1, 1, 0],
  hypCharTypes: [0, 1, 1, 0],
  refIndexMap: [-1, 0, 1, -1],
  hypIndexMap: [-1, 0, 1, -1],
  backtraceNodeSet: new Set<readonly [number, number]>([[-1, -1], [0, 0]]),
  unambiguousMatches: [[3, 3]],
};
const rows: SegmentEndRow[] = sorvikBeamSearch(input);
const withSize = sorvikBeamSearch(input, 10);
const [hypIndex, refIndex, cost]: [number, number, number] = withSize[0];

// @ts-expect-error a row has exactly three elements
const fourth = rows[0][3];
// @ts-expect-error an explicit undefined beam size is refused at run time
sorvikBeamSearch(input, undefined);
// @ts-expect-error every property of the input is required
sorvikBeamSearch({ ref: 'a', hyp: 'a', refMaxIndex: 0, hypMaxIndex: 0 });
// @ts-expect-error the maximum indices are numbers
sorvikBeamSearch({ ...input, refMaxIndex: '3' });
// @ts-expect-error a pair set holds pairs, not numbers
sorvikBeamSearch({ ...input, backtraceNodeSet: [1, 2] });

export const used = [plain, plainFalse, code, cell, either, notRows, narrowed, badCode, hypIndex, refIndex, cost, fourth];
