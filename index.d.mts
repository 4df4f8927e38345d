// Type declarations for the ES module entry: the same named exports as the
// CommonJS entry, plus the whole module as the default export.

import sorvikNative from './index.js';

export * from './index.js';
export default sorvikNative;
