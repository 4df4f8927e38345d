// Declarations of the error rates: one pair (errorRates) and a corpus of
// parallel pairs (corpusErrorRates).

/** A text (split into words on Unicode white space) or its words. */
export type ScoredText = string | readonly string[];

/** Edit counts of one optimal Levenshtein alignment and the resulting rate. */
export interface ErrorRate {
  /**
   * (substitutions + deletions + insertions) / referenceLength; with an
   * empty reference 0 when the hypothesis is empty too, Infinity otherwise.
   */
  rate: number;
  substitutions: number;
  deletions: number;
  insertions: number;
  referenceLength: number;
  /** Units aligned with an equal unit: referenceLength - substitutions - deletions. */
  hits: number;
  hypothesisLength: number;
}

/** Normalisation applied to both texts before scoring, in the order of the fields. */
export interface NormalizeOptions {
  unicode?: 'NFC' | 'NFKC';
  lowercase?: boolean;
  /** Removes every code point of the Unicode punctuation categories (P*). */
  removePunctuation?: boolean;
  /** The caller's own step, last; applied to each token of a token array. */
  transform?: (text: string) => string;
}

/** What normalisation a result was computed after. */
export interface AppliedNormalization {
  unicode: 'NFC' | 'NFKC' | null;
  lowercase: boolean;
  removePunctuation: boolean;
  transform: boolean;
}

export interface ErrorRatesOptions {
  normalize?: NormalizeOptions;
  /** The units of the character rate: code points (default) or grapheme clusters. */
  characters?: 'codePoints' | 'graphemes';
  /** Adds the word alignment behind the word counts. */
  alignment?: boolean;
  /**
   * The words of the word rate: White_Space separated runs (default), or
   * Intl.Segmenter word segments for `locale` (segments of only white space
   * or punctuation dropped). The character rate is the same with either.
   */
  tokenizer?: 'whitespace' | 'segmenter';
  /** A BCP 47 tag for the segmenter, such as 'ja' or 'th'; with tokenizer 'segmenter' only. */
  locale?: string;
}

/** A run of word steps of one kind; word indices, each end one past the last. */
export interface AlignmentChunk {
  type: 'equal' | 'substitute' | 'delete' | 'insert';
  refStart: number;
  refEnd: number;
  hypStart: number;
  hypEnd: number;
}

export interface ErrorRates {
  wer: ErrorRate;
  cer: ErrorRate;
  /** Match error rate of the words: (S + D + I) / (H + S + D + I). */
  mer: number;
  /** Word information lost: 1 - wip. */
  wil: number;
  /** Word information preserved: (H / referenceLength) (H / hypothesisLength). */
  wip: number;
  normalization: AppliedNormalization;
}

export interface AlignedErrorRates extends ErrorRates {
  alignment: AlignmentChunk[];
}

export interface CorpusErrorRates<Pair extends ErrorRates = ErrorRates> extends ErrorRates {
  /** Each pair's own result, in the order of the input. */
  pairs: Pair[];
}

export declare function errorRates(
  ref: ScoredText,
  hyp: ScoredText,
  options: ErrorRatesOptions & { alignment: true },
): AlignedErrorRates;
export declare function errorRates(ref: ScoredText, hyp: ScoredText, options?: ErrorRatesOptions): ErrorRates;

export declare function corpusErrorRates(
  refs: readonly ScoredText[],
  hyps: readonly ScoredText[],
  options: ErrorRatesOptions & { alignment: true },
): CorpusErrorRates<AlignedErrorRates>;
export declare function corpusErrorRates(
  refs: readonly ScoredText[],
  hyps: readonly ScoredText[],
  options?: ErrorRatesOptions,
): CorpusErrorRates;
