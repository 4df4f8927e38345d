// Type declarations for sorvik_native.

/**
 * A token sequence: a string (one token per Unicode code point, so a
 * character outside the Basic Multilingual Plane is one token) or an array of
 * strings (one token per element, compared byte for byte).
 */
export type TokenInput = string | readonly string[];

/**
 * A score matrix: `hyp` token count + 1 rows (hypothesis prefixes) of `ref`
 * token count + 1 numbers (reference prefixes). Cell `[i][j]` is the least
 * cost of aligning the first `j` reference tokens with the first `i`
 * hypothesis tokens.
 */
export type ScoreMatrix = number[][];

/**
 * A backtrace code, the set of edit operations whose candidate reaches a
 * cell's minimum: 0 MATCH, 1 INSERT, 2 DELETE, 3 SUBSTITUTE, 4 MATCH+INSERT,
 * 5 MATCH+DELETE, 6 MATCH+SUBSTITUTE, 7 INSERT+DELETE, 8 INSERT+SUBSTITUTE,
 * 9 DELETE+SUBSTITUTE, 10 MATCH+INSERT+DELETE, 11 MATCH+INSERT+SUBSTITUTE,
 * 12 MATCH+DELETE+SUBSTITUTE, 13 INSERT+DELETE+SUBSTITUTE, 14 all four.
 * INSERT comes from the cell above, DELETE from the cell to the left, MATCH
 * and SUBSTITUTE from the upper-left cell.
 */
export type BacktraceCode = 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10 | 11 | 12 | 13 | 14;

/** The same shape as {@link ScoreMatrix}, holding a backtrace code per cell. */
export type BacktraceMatrix = BacktraceCode[][];

/** The result of a matrix function called with `backtrace` true. */
export interface DistanceMatrices {
  scoreMatrix: ScoreMatrix;
  backtraceMatrix: BacktraceMatrix;
}

/**
 * Unit-cost edit-distance matrix of `ref` (columns) against `hyp` (rows):
 * match 0, substitution, insertion and deletion 1 each.
 *
 * `backtrace`, when passed, must be a boolean: `undefined` is a TypeError.
 * Without it, or with `false`, the result is the score matrix; with `true`,
 * an object holding the score and the backtrace matrix.
 */
export declare function computeLevenshteinDistanceMatrix(ref: TokenInput, hyp: TokenInput): ScoreMatrix;
export declare function computeLevenshteinDistanceMatrix(ref: TokenInput, hyp: TokenInput, backtrace: false): ScoreMatrix;
export declare function computeLevenshteinDistanceMatrix(ref: TokenInput, hyp: TokenInput, backtrace: true): DistanceMatrices;
export declare function computeLevenshteinDistanceMatrix(
  ref: TokenInput,
  hyp: TokenInput,
  backtrace: boolean,
): ScoreMatrix | DistanceMatrices;

/**
 * Edit-distance matrix under the sorvik cost model: match 0, insertion and
 * deletion 1, substitution 2, or 3 when either token is a word delimiter
 * `<` or `>`. Arguments and results as for
 * {@link computeLevenshteinDistanceMatrix}.
 */
export declare function computeSorvikDistanceMatrix(ref: TokenInput, hyp: TokenInput): ScoreMatrix;
export declare function computeSorvikDistanceMatrix(ref: TokenInput, hyp: TokenInput, backtrace: false): ScoreMatrix;
export declare function computeSorvikDistanceMatrix(ref: TokenInput, hyp: TokenInput, backtrace: true): DistanceMatrices;
export declare function computeSorvikDistanceMatrix(
  ref: TokenInput,
  hyp: TokenInput,
  backtrace: boolean,
): ScoreMatrix | DistanceMatrices;

/**
 * A (hypothesis index, reference index) position, both counted in code
 * points from 0, with -1 for the position before the first character.
 * Elements after the second are ignored.
 */
export type PositionPair = readonly [hypIndex: number, refIndex: number, ...rest: unknown[]];

/**
 * A collection of positions: anything `Array.from` accepts, such as an array
 * of pairs or a `Set` of pairs. Equal pairs count once.
 */
export type PositionPairs = Iterable<PositionPair> | ArrayLike<PositionPair>;

/**
 * The argument of {@link sorvikBeamSearch}. Every index counts Unicode code
 * points (not UTF-16 units), from 0. In both texts `<` and `>` mark word
 * segments: a reference segment runs from a `<` to the next `>`.
 */
export interface SorvikBeamSearchInput {
  /** The reference text. */
  ref: string;
  /** The hypothesis text. */
  hyp: string;
  /**
   * Index of the last code point of `ref`: its code-point count minus 1
   * (-1 for an empty text). Any other value fails with
   * "Ref length mismatch: expected ref_max_idx = ref.size() - 1".
   */
  refMaxIndex: number;
  /**
   * Index of the last code point of `hyp`; a wrong value fails with
   * "Hyp length mismatch: expected hyp_max_idx = hyp.size() - 1".
   */
  hypMaxIndex: number;
  /**
   * One character type per code point of `ref`. 0 is an untyped character
   * (a step over it costs 1, it can never be substituted); any other value
   * is a type (a step over it costs 2, plus 1 off a backtrace node). Two
   * different typed characters substitute for 2 when their types are equal
   * and 3 when they differ, plus 1 off a backtrace node. Needs at least one
   * entry per code point.
   */
  refCharTypes: readonly number[];
  /** One character type per code point of `hyp`, read like `refCharTypes`. */
  hypCharTypes: readonly number[];
  /**
   * One entry per code point of `ref`: 0 or more marks a mapped position,
   * a negative value an unmapped one. A segment is closed only when it holds
   * a mapped position; positions past the end count as unmapped.
   */
  refIndexMap: readonly number[];
  /** One entry per code point of `hyp`, read like `refIndexMap`. */
  hypIndexMap: readonly number[];
  /**
   * The positions from which a step onto a typed character costs no
   * surcharge; from every other position it costs 1 more.
   */
  backtraceNodeSet: PositionPairs;
  /**
   * The positions at which a segment that closes at zero cost, after both
   * texts moved, lets the search commit to the path that closed it.
   */
  unambiguousMatches: PositionPairs;
}

/**
 * One closed segment of the winning walk: the last hypothesis and reference
 * positions that belong to it, and its cost (a whole number).
 */
export type SegmentEndRow = [hypIndex: number, refIndex: number, cost: number];

/**
 * Beam search over the code points of `input.ref` and `input.hyp`. Returns
 * the segment ends of the cheapest walk it finds, in the order the walk
 * closed them; an empty array when no walk reaches the end of both texts.
 *
 * `beamSize` is the number of walks kept after each step, 100 when omitted;
 * when passed it must be a number (`undefined` is a TypeError). 0 always
 * gives an empty array; a negative size throws.
 */
export declare function sorvikBeamSearch(input: SorvikBeamSearchInput): SegmentEndRow[];
export declare function sorvikBeamSearch(input: SorvikBeamSearchInput, beamSize: number): SegmentEndRow[];

export * from './types/align';
export * from './types/pool';
export * from './types/distance';
export * from './types/error-rates';
export * from './types/scoring';
