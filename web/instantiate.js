'use strict';

// Instantiates the WebAssembly build of the cores: from a compiled module,
// its bytes, a fetch Response or a URL to fetch. The module imports only the
// two functions below (it is built standalone, without JavaScript glue).
// Compiling costs time linear in the .wasm, once.

const IMPORTS = {
  // Memory growth needs no action: every view is made afresh after a call.
  env: { emscripten_notify_memory_growth() {} },
  wasi_snapshot_preview1: {
    proc_exit(code) {
      throw new Error(`sorvik_native/web: the WebAssembly engine stopped (exit code ${code})`);
    },
  },
};

/** @returns {Promise<WebAssembly.Instance>} */
async function instantiate(source) {
  if (source instanceof URL || typeof source === 'string') {
    const response = await fetch(source);
    if (!response.ok) throw new Error(`HTTP ${response.status} ${response.statusText}`.trim());
    source = response;
  }
  if (source instanceof WebAssembly.Module) return WebAssembly.instantiate(source, IMPORTS);
  if (typeof Response === 'function' && source instanceof Response) {
    if (typeof WebAssembly.instantiateStreaming === 'function') {
      try {
        return (await WebAssembly.instantiateStreaming(source.clone(), IMPORTS)).instance;
      } catch {
        // Served without the application/wasm type: compiled from the bytes instead.
      }
    }
    return (await WebAssembly.instantiate(await source.arrayBuffer(), IMPORTS)).instance;
  }
  return (await WebAssembly.instantiate(source, IMPORTS)).instance;
}

module.exports = { instantiate, IMPORTS };
