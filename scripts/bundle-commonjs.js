'use strict';

// Wraps CommonJS modules of the package into one ES module, so that a
// browser runs lib/ as Node does: each module, from an entry through its
// relative require() calls, becomes a function of (module, exports, require)
// in one table, evaluated once on first use, and the entry's exports are the
// bundle's default export. `replace` maps a module (path from the package
// root) to the one the bundle holds instead, `empty` names requests (such as
// "node:fs") that get an empty object. Linear in the sources.

const fs = require('fs');
const path = require('path');

const ROOT = path.join(__dirname, '..');
const REQUIRE = /\brequire\((['"])([^'"]+)\1\)/g;

/** The module file of a relative request from `from` (a path from the root). */
function resolve(from, request) {
  const base = path.posix.join(path.posix.dirname(from), request);
  for (const candidate of [base, `${base}.js`, `${base}/index.js`]) {
    const file = path.join(ROOT, candidate);
    if (fs.existsSync(file) && fs.statSync(file).isFile()) return candidate;
  }
  throw new Error(`${from}: cannot resolve require('${request}')`);
}

/**
 * The ES module source of the bundle of `entry`.
 * @param {string} entry path from the package root, e.g. "web/engine.js"
 * @param {{ replace?: Record<string, string>, empty?: string[], banner?: string }} [options]
 */
function bundleCommonJs(entry, options = {}) {
  const replace = options.replace || {};
  const empty = new Set(options.empty || []);
  const modules = new Map();
  const pending = [entry];
  while (pending.length > 0) {
    const name = pending.pop();
    if (modules.has(name)) continue;
    const source = fs.readFileSync(path.join(ROOT, replace[name] || name), 'utf8');
    const requests = {};
    for (const match of source.matchAll(REQUIRE)) {
      const request = match[2];
      if (empty.has(request)) {
        requests[request] = null;
      } else if (request.startsWith('.')) {
        // Requests resolve from the replaced module's own place.
        const target = resolve(replace[name] || name, request);
        requests[request] = target;
        pending.push(target);
      } else {
        throw new Error(`${name}: require('${request}') is neither relative nor marked empty`);
      }
    }
    modules.set(name, { source, requests });
  }
  const table = [...modules]
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(
      ([name, { source, requests }]) =>
        `[${JSON.stringify(name)}, ${JSON.stringify(requests)}, function (module, exports, require) {\n${source}\n}]`,
    )
    .join(',\n');
  return `${options.banner || ''}const definitions = new Map([
${table}
].map(([name, requests, define]) => [name, { requests, define }]));
const loaded = new Map();
function load(name) {
  if (loaded.has(name)) return loaded.get(name).exports;
  const { requests, define } = definitions.get(name);
  const module = { exports: {} };
  loaded.set(name, module);
  define.call(module.exports, module, module.exports, (request) => {
    const target = requests[request];
    if (target === undefined) throw new Error(name + ': require(' + JSON.stringify(request) + ') is not bundled');
    return target === null ? {} : load(target);
  });
  return module.exports;
}
export default load(${JSON.stringify(entry)});
`;
}

module.exports = { bundleCommonJs };
