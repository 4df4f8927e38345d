// sorvik_native/web: errorRates, corpusErrorRates, align, levenshteinDistance
// and levenshteinDistances over the WebAssembly build of the cores, in a
// browser, a Web Worker or Node (no native binary needed). Instantiate once
// with `await init()`, then call the functions synchronously; they take the
// options, give the results and throw the errors of the Node entry.

import engine from './dist/engine.mjs';

const WASM_URL = new URL('./dist/sorvik_web.wasm', import.meta.url);

let loading = null;

const IMPORTS = {
  // Memory growth needs no action: every view is made afresh after a call.
  env: { emscripten_notify_memory_growth() {} },
  wasi_snapshot_preview1: {
    proc_exit(code) {
      throw new Error(`sorvik_native/web: the WebAssembly engine stopped (exit code ${code})`);
    },
  },
};

function missing(where, cause) {
  return new Error(
    `sorvik_native/web: the WebAssembly build could not be loaded from ${where}` +
      (cause && cause.message ? ` (${cause.message})` : '') +
      '. It is made by "npm run build:web" in the package folder, which needs emscripten.',
    { cause },
  );
}

/** The bytes, Response or Module of `source`; a URL is fetched, or read from a file in Node. */
async function resolveSource(source) {
  if (!(source instanceof URL) && typeof source !== 'string') return source;
  const url = new URL(source, import.meta.url);
  try {
    if (url.protocol === 'file:' && typeof process === 'object' && process.versions && process.versions.node) {
      const { readFile } = await import('node:fs/promises');
      return await readFile(url);
    }
    const response = await fetch(url);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return response;
  } catch (error) {
    throw missing(url.href, error);
  }
}

async function instantiate(source) {
  const resolved = await resolveSource(source);
  if (resolved instanceof WebAssembly.Module) return WebAssembly.instantiate(resolved, IMPORTS);
  if (typeof Response === 'function' && resolved instanceof Response) {
    if (typeof WebAssembly.instantiateStreaming === 'function') {
      try {
        return (await WebAssembly.instantiateStreaming(resolved.clone(), IMPORTS)).instance;
      } catch {
        // Served without the application/wasm type: compiled from the bytes instead.
      }
    }
    return (await WebAssembly.instantiate(await resolved.arrayBuffer(), IMPORTS)).instance;
  }
  return (await WebAssembly.instantiate(resolved, IMPORTS)).instance;
}

/**
 * Loads the WebAssembly engine, once: later calls return the same promise.
 * @param {URL | string | Response | BufferSource | WebAssembly.Module} [source]
 *   where the .wasm is; by default dist/sorvik_web.wasm beside this module
 */
export function init(source = WASM_URL) {
  if (loading === null) {
    loading = instantiate(source).then(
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
