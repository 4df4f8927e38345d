// Type declarations of the distance functions.

import type { TokenInput } from '../index';

/** Options of {@link levenshteinDistance} and {@link levenshteinDistances}. */
export interface DistanceOptions {
  /**
   * The cost model: `'levenshtein'` (every edit costs 1, the default) or
   * `'sorvik'` (insertion and deletion 1, substitution 2, or 3 when either
   * token is `<` or `>`), the costs of the matrix functions.
   */
  model?: 'levenshtein' | 'sorvik';
  /**
   * A bound from 0 to 2147483646: a distance above it is returned as
   * `maxDistance + 1`, computed only as far as needed to know it.
   */
  maxDistance?: number;
}

/**
 * The edit distance of `ref` and `hyp`, the last cell of their distance
 * matrix, without the matrix. A string is one token per code point (a
 * character outside the Basic Multilingual Plane is one token), an array of
 * strings one token per element.
 */
export declare function levenshteinDistance(ref: TokenInput, hyp: TokenInput, options?: DistanceOptions): number;

/**
 * The distances of `refs[p]` against `hyps[p]` for every `p`, in one call.
 * Both arrays must have the same length.
 */
export declare function levenshteinDistances(
  refs: readonly TokenInput[],
  hyps: readonly TokenInput[],
  options?: DistanceOptions,
): Int32Array;
