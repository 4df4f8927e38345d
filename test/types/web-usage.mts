// Typed usage of the web entry: init() once, then the error-rate, alignment
// and distance functions with the Node entry's types.

import { init, errorRates, corpusErrorRates, align, levenshteinDistance, levenshteinDistances } from 'sorvik_native/web';
import type { ErrorRates, AlignmentSegment } from 'sorvik_native/web';

await init();
await init(new URL('https://example.invalid/sorvik_web.wasm'));
await init(new Uint8Array(0));
const rates: ErrorRates = errorRates('the cat', 'the bat', { alignment: true });
const corpus: number = corpusErrorRates(['a'], ['b']).wer.rate;
const segments: AlignmentSegment[] = align('the cat', 'the bat', { beamSize: 50 });
const distance: number = levenshteinDistance(['a', 'b'], 'ab', { model: 'sorvik', maxDistance: 3 });
const distances: Int32Array = levenshteinDistances(['a'], ['b']);

// @ts-expect-error: the matrix functions are not part of the web entry
import { computeSorvikDistanceMatrix } from 'sorvik_native/web';
// @ts-expect-error: init takes one source
await init('a.wasm', 'b.wasm');

export { rates, corpus, segments, distance, distances, computeSorvikDistanceMatrix };
