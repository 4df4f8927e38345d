// sorvik_native/web: errorRates, corpusErrorRates, align, levenshteinDistance
// and levenshteinDistances over the WebAssembly build of the cores, in a
// browser, a Web Worker or Node (no native binary needed). Instantiate once
// with `await init()`, then call the functions synchronously; they take the
// options, give the results and throw the errors of the Node entry.

import engine from './dist/engine.mjs';

const WASM_URL = new URL('./dist/sorvik_web.wasm', import.meta.url);

let loading = null;

/** In Node, the bytes of a file: URL (Node's fetch reads no files); anything else as it is. */
async function nodeFile(source) {
  if (!(source instanceof URL) && typeof source !== 'string') return source;
  const url = new URL(source, import.meta.url);
  const inNode = typeof process === 'object' && process !== null && process.versions && process.versions.node;
  if (url.protocol !== 'file:' || !inNode) return url;
  const { readFile } = await import('node:fs/promises');
  return readFile(url);
}

async function load(source) {
  try {
    return await engine.instantiate(await nodeFile(source));
  } catch (error) {
    const where = source instanceof URL || typeof source === 'string' ? String(source) : 'the source given';
    throw new Error(
      `sorvik_native/web: the WebAssembly build could not be loaded from ${where} (${error.message}). ` +
        'It is made by "npm run build:web" in the package folder, which needs emscripten.',
      { cause: error },
    );
  }
}

/**
 * Loads the WebAssembly engine, once: later calls return the same promise
 * (a failed load may be tried again).
 * @param {URL | string | Response | BufferSource | WebAssembly.Module} [source]
 *   where the .wasm is; by default dist/sorvik_web.wasm beside this module
 */
export function init(source = WASM_URL) {
  if (loading === null) {
    loading = load(source).then(
      (instance) => engine.attach(instance),
      (error) => {
        loading = null;
        throw error;
      },
    );
  }
  return loading;
}

export const { errorRates, corpusErrorRates, align, levenshteinDistance, levenshteinDistances } = engine;
