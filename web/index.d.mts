// Type declarations for sorvik_native/web: the Node entry's error-rate,
// alignment and distance functions over the WebAssembly engine, and init().

export { errorRates, corpusErrorRates } from '../types/error-rates.js';
export { align } from '../types/align.js';
export { levenshteinDistance, levenshteinDistances } from '../types/distance.js';
export type * from '../types/error-rates.js';
export type * from '../types/align.js';
export type * from '../types/distance.js';

/**
 * Loads the WebAssembly engine once (later calls return the same promise);
 * the other functions throw until it has resolved. `source` is where the
 * .wasm is (by default dist/sorvik_web.wasm beside this module), its bytes,
 * a fetch Response or a compiled module.
 */
export declare function init(
  source?: URL | string | Response | ArrayBuffer | ArrayBufferView | WebAssembly.Module,
): Promise<void>;
