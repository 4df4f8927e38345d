// Type declarations of the word aligner, the error rates and the input
// preparation for the beam search.

import type { SorvikBeamSearchInput } from '../index';

/** A word of one of the texts; offsets count code points of the original text. */
export interface AlignedWord {
  /** The word's number in its text, from 0. */
  index: number;
  text: string;
  /** Code-point offset of the word's first character. */
  start: number;
  /** Code-point offset just after the word's last character. */
  end: number;
}

/** The characters of one text that a segment covers, from its first to its last. */
export interface SegmentSpan {
  start: number;
  end: number;
  /** The original text from `start` to `end`, white space between words included. */
  text: string;
}

/**
 * One aligned segment. A word split across segments (as "thankyou" against
 * "thank you") appears in the word lists of each; the spans tell which part
 * each segment covers.
 */
export interface AlignmentSegment {
  /**
   * `insertion` when no reference character is covered, `deletion` when no
   * hypothesis character is, otherwise `match` at cost 0 and `substitution`
   * above it.
   */
  type: 'match' | 'substitution' | 'insertion' | 'deletion';
  /**
   * The beam-search cost of the segment, a whole number in the search's own
   * points (not words or characters): the sum of its steps over the
   * delimited texts, a match 0, a delimiter or a character alone 2, a
   * substitution 2 (same character type) or 3 (different types, a delimiter
   * against a character among them), each step but a match 1 more off the
   * backtrace nodes (positions that follow the word-level edit alignment).
   */
  cost: number;
  refWords: AlignedWord[];
  hypWords: AlignedWord[];
  /** `null` for an insertion. */
  refSpan: SegmentSpan | null;
  /** `null` for a deletion. */
  hypSpan: SegmentSpan | null;
}

export interface AlignmentInputOptions {
  /**
   * Character type of a code point of a word, a 32-bit integer; 0 makes it
   * untyped (never substituted). The default gives 1 to vowels (a, e, i, o,
   * u, y, accents stripped), 2 to other letters, 3 to decimal digits and 4
   * to the rest. The word delimiters always have type 0.
   */
  charType?: (char: string) => number;
}

export interface AlignOptions extends AlignmentInputOptions {
  /**
   * Beam size of the search, a whole number from 1 to 10000; 200 by default.
   * Time grows with it (two 1400-character texts: about 0.5 s at 100,
   * 16 s at 10000), memory little (about 15 MB more at 10000 than at 100).
   */
  beamSize?: number;
}

/**
 * Aligns the words of `hyp` with those of `ref`. Texts are split on Unicode
 * white space and may be of any length: long texts are prepared and
 * searched in pieces along their word alignment, in time and memory linear
 * in their length. A text with a lone
 * surrogate throws a RangeError.
 */
export declare function align(ref: string, hyp: string, options?: AlignOptions): AlignmentSegment[];

/**
 * The argument object of `sorvikBeamSearch` for two plain texts: delimited
 * texts, character types, index maps to code-point offsets of the originals,
 * the backtrace nodes that follow the word-level edit alignment and the
 * unambiguous word-end matches (the delimiters typed -2147483648). This is
 * the preparation `align` uses. Texts of any length; the time grows
 * with the product of the two lengths.
 */
export declare function prepareAlignmentInput(
  ref: string,
  hyp: string,
  options?: AlignmentInputOptions,
): SorvikBeamSearchInput & {
  backtraceNodeSet: [hypIndex: number, refIndex: number][];
  unambiguousMatches: [hypIndex: number, refIndex: number][];
};
