// Declarations of the test-set scoring: transcripts read and paired by
// utterance id, and two systems compared.

import type { ErrorRate, NormalizeOptions, AppliedNormalization } from './error-rates';

export type TranscriptFormat = 'lines' | 'trn' | 'kaldi' | 'jsonl';

/** One utterance of a transcript; `line` counts from 1. */
export interface TranscriptRecord {
  id: string;
  speaker?: string;
  text: string;
  line: number;
}

/** Reads a transcript; a line that is not in the format is a SyntaxError naming it. */
export declare function readTranscripts(
  text: string,
  format: TranscriptFormat,
  options?: { side?: 'ref' | 'hyp' },
): TranscriptRecord[];

export interface TranscriptPair {
  id: string;
  speaker?: string;
  ref: string;
  hyp: string;
  refLine: number;
  hypLine?: number;
}

export interface PairingProblem {
  side: 'ref' | 'hyp';
  line: number;
  id: string;
  message: string;
}

/** Pairs two sides by id; every id that cannot be paired is a problem. */
export declare function pairTranscripts(
  refs: readonly TranscriptRecord[],
  hyps: readonly TranscriptRecord[],
  options?: { missing?: 'report' | 'delete' },
): { pairs: TranscriptPair[]; problems: PairingProblem[]; deleted: { id: string; line: number }[] };

/** A bootstrap interval of a rate or a difference of rates. */
export interface BootstrapInterval {
  level: number;
  low: number;
  high: number;
  resamples: number;
  seed: number;
}

/** The figures of a set of utterances (a corpus or one speaker). */
export interface SummaryFigures {
  sentences: number;
  words: number;
  hits: number;
  substitutions: number;
  deletions: number;
  insertions: number;
  errors: number;
  sentenceErrors: number;
  /** hits / words */
  correct: number;
  sentenceErrorRate: number;
  wer: ErrorRate;
  cer: ErrorRate;
  mer: number;
  wil: number;
  wip: number;
  werInterval?: BootstrapInterval;
}

export interface CompareSystemsOptions {
  normalize?: NormalizeOptions;
  tokenizer?: 'whitespace' | 'segmenter';
  locale?: string;
  characters?: 'codePoints' | 'graphemes';
  /** Bootstrap resamples, 0 to 1000000 (default 1000; 0: no intervals). */
  bootstrap?: number;
  /** The bootstrap's seed, a 32-bit unsigned integer (default 1). */
  seed?: number;
}

export interface SystemsComparison {
  systems: [SummaryFigures, SummaryFigures];
  /** The second system's WER minus the first's, with its paired-bootstrap interval. */
  difference: { wer: number; level?: number; low?: number; high?: number; probabilityBetter?: number; resamples?: number; seed?: number };
  signTest: { firstBetter: number; secondBetter: number; ties: number; pValue: number };
  /** The paired z test of the utterances' error differences (second minus first). */
  matchedPairs: { meanDifference: number; standardError: number; z: number; pValue: number };
  normalization: AppliedNormalization;
}

/** Scores two systems against the same references and compares them. */
export declare function compareSystems(
  refs: readonly string[],
  hypsA: readonly string[],
  hypsB: readonly string[],
  options?: CompareSystemsOptions,
): SystemsComparison;
