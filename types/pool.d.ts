// Type declarations of the worker-thread pool: the package's functions,
// answered with Promises.

import type { AlignmentSegment, AlignOptions } from './align';
import type { ErrorRate } from './error-rates';

type PackageExports = typeof import('../index');
// A function of the package by name; any signature where the package does not have it.
type PackageFunction<Name extends string> = Name extends keyof PackageExports
  ? PackageExports[Name] extends (...args: any[]) => any
    ? PackageExports[Name]
    : (...args: unknown[]) => unknown
  : (...args: unknown[]) => unknown;

/**
 * The options of `align` that can cross to a worker thread: a `charType`
 * function cannot be copied there (the call rejects with a DataCloneError).
 */
export type PoolAlignOptions = Omit<AlignOptions, 'charType'>;

export interface PoolOptions {
  /** Worker threads, a whole number from 1 to 1024; the machine's available parallelism by default. */
  threads?: number;
}

/**
 * Worker threads that run the package's functions and answer with Promises
 * of what the synchronous functions return, or rejections with what they
 * throw (an error of the same kind and message).
 */
export interface Pool {
  /** The number of worker threads the pool may start. */
  readonly threads: number;
  align(ref: string, hyp: string, options?: PoolAlignOptions): Promise<AlignmentSegment[]>;
  errorRates(ref: string, hyp: string): Promise<{ wer: ErrorRate; cer: ErrorRate }>;
  corpusErrorRates(
    ...args: Parameters<PackageFunction<'corpusErrorRates'>>
  ): Promise<ReturnType<PackageFunction<'corpusErrorRates'>>>;
  compareSystems(
    ...args: Parameters<PackageFunction<'compareSystems'>>
  ): Promise<ReturnType<PackageFunction<'compareSystems'>>>;
  /**
   * Stops taking calls (later calls reject), lets the calls already made
   * finish, then stops the workers; resolves once they have exited.
   */
  close(): Promise<void>;
}

/** A pool of worker threads; workers start on first need. */
export declare function createPool(options?: PoolOptions): Pool;
