// Typed usage of the distance functions, compiled by tsc --noEmit
// (test/js/types.test.js); each @ts-expect-error line must be rejected.

import { levenshteinDistance, levenshteinDistances, type DistanceOptions } from 'sorvik_native';

const plain: number = levenshteinDistance('kitten', 'sitting');
const tokens: number = levenshteinDistance(['a', '<', 'b'], 'ab', { model: 'sorvik' });
const options: DistanceOptions = { model: 'levenshtein', maxDistance: 3 };
const bounded: number = levenshteinDistance('a', 'b', options);
const many: Int32Array = levenshteinDistances(['a', ['b', 'c']], ['b', 'bc'], { maxDistance: 1 });
const readonlyRefs: readonly string[] = ['x'];
levenshteinDistances(readonlyRefs, readonlyRefs);

// @ts-expect-error the model is one of two names
levenshteinDistance('a', 'b', { model: 'hamming' });
// @ts-expect-error tokens are strings
levenshteinDistance([1, 2], 'ab');
// @ts-expect-error many pairs give an Int32Array, not numbers
const notNumbers: number[] = levenshteinDistances(['a'], ['b']);
// @ts-expect-error the bound is a number
levenshteinDistance('a', 'b', { maxDistance: '2' });

export const used = [plain, tokens, bounded, many, notNumbers];
