'use strict';

// The web entry (sorvik_native/web) in Node, from the same .wasm as the
// browser: the same results as the Node entry, byte for byte as JSON, on
// the corpus and seeded random pairs; the same errors; every function that
// lib/ calls on the tools binary offered by the WebAssembly engine; long
// texts; use without any native binary. Skipped, with a message, when the
// web build is absent (it is made by "npm run build:web", which needs
// emscripten).

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const native = require('../..');
const nativeTools = require('../../lib/load-tools');
const { webCases, runCases } = require('./fixtures/web-cases');
const { errorfulPair } = require('../inputs/errorful-text');

const root = path.join(__dirname, '..', '..');
const entry = path.join(root, 'web', 'index.mjs');
const wasmFile = path.join(root, 'web', 'dist', 'sorvik_web.wasm');
const built = [wasmFile, path.join(root, 'web', 'dist', 'engine.mjs')].every((file) => fs.existsSync(file));
const skip = built ? false : 'the web build is absent: run "npm run build:web" (needs emscripten) to test it';

let loaded = null;
/** The web entry, initialised once. */
function web() {
  if (loaded === null) {
    loaded = import(entry).then(async (module) => {
      await module.init();
      return module;
    });
  }
  return loaded;
}

/** The names lib/ calls on the tools binary: `x.name` for each `x = require('./load-tools')`. */
function toolsCalledByLib() {
  const names = new Set();
  const files = fs.readdirSync(path.join(root, 'lib'), { recursive: true }).filter((name) => name.endsWith('.js'));
  for (const file of files) {
    const source = fs.readFileSync(path.join(root, 'lib', file), 'utf8');
    for (const [, variable] of source.matchAll(/const (\w+) = require\('\.\.?\/(?:\.\.\/)*(?:lib\/)?load-tools'\)/g)) {
      for (const [, name] of source.matchAll(new RegExp(`\\b${variable}\\.(\\w+)`, 'g'))) names.add(name);
    }
  }
  return [...names].sort();
}

// Needs no build: the engine's object is plain JavaScript.
test('the WebAssembly engine offers every function that lib/ calls on the tools binary', () => {
  const called = toolsCalledByLib();
  assert.ok(called.length >= 7, `found only ${called.join(', ')}`);
  const { tools } = require('../../web/wasm-tools');
  for (const name of called) {
    assert.equal(typeof nativeTools[name], 'function', `the tools binary has no ${name}`);
    assert.equal(typeof tools[name], 'function', `the WebAssembly engine has no ${name}`);
  }
  assert.throws(() => tools.levenshteinDistance('a', 'b'), /await init\(\) before calling/);
});

test('the web entry gives the Node entry results and errors on the corpus and seeded random pairs', { skip }, async () => {
  const module = await web();
  const cases = webCases();
  const expected = runCases(native, cases);
  const actual = runCases(module, cases);
  assert.ok(expected.some((outcome) => outcome.startsWith('TypeError')), 'some case fails');
  for (let k = 0; k < cases.length; k += 1) {
    if (actual[k] !== expected[k]) {
      assert.equal(actual[k], expected[k], `${cases[k].fn}(${JSON.stringify(cases[k].args).slice(0, 200)})`);
    }
  }
});

test('the web entry calls options.charType as the Node entry does, and throws what it throws', { skip }, async () => {
  const module = await web();
  const ref = 'the cat-sat on 12 mats';
  const hyp = 'the catsat on 1 2 mats';
  const classifiers = [
    (char) => (/\d/.test(char) ? 2 : 1),
    (char) => (char === '-' ? -5 : 0),
    () => 0.5,
    (char) => {
      if (char === 's') throw new SyntaxError('no s');
      return 1;
    },
  ];
  for (const charType of classifiers) {
    const outcome = (api) => runCases({ align: (...args) => api.align(...args, { charType }) }, [{ fn: 'align', args: [ref, hyp] }]);
    assert.deepEqual(outcome(module), outcome(native));
  }
});

test('a 10,000-word pair aligns and scores as in the Node entry, the memory growing for it', { skip }, async () => {
  const module = await web();
  const { default: engine } = await import(path.join(root, 'web', 'dist', 'engine.mjs'));
  const before = engine.memoryBytes();
  const [ref, hyp] = errorfulPair(10000, 10000, 0.15);
  assert.equal(JSON.stringify(module.align(ref, hyp)), JSON.stringify(native.align(ref, hyp)));
  const options = { alignment: true };
  assert.equal(JSON.stringify(module.errorRates(ref, hyp, options)), JSON.stringify(native.errorRates(ref, hyp, options)));
  const long = 'x'.repeat(200000);
  assert.equal(module.levenshteinDistance(long, `${long}yz`), 2);
  assert.ok(engine.memoryBytes() > before, `memory ${before} bytes before, ${engine.memoryBytes()} after`);
});

test('the web entry works in Node without any native binary (from the compiled module), and its loading errors say what to do', { skip }, () => {
  const script = `
    let nativeError = '';
    try { require(${JSON.stringify(root)}); } catch (error) { nativeError = error.message; }
    import(${JSON.stringify(entry)}).then(async (web) => {
      let early = '';
      try { web.errorRates('a', 'b'); } catch (error) { early = error.message; }
      let missing = '';
      await web.init(new URL('file:///nonexistent/sorvik_web.wasm')).catch((error) => { missing = error.message; });
      const bytes = require('fs').readFileSync(${JSON.stringify(wasmFile)});
      const loading = web.init(new WebAssembly.Module(bytes));
      const once = web.init() === loading;
      await loading;
      console.log(JSON.stringify({ nativeError, early, missing, once, wer: web.errorRates('a b c', 'a c').wer.rate }));
    });`;
  const absent = path.join(root, 'build', 'absent.node');
  const output = execFileSync(process.execPath, ['-e', script], {
    encoding: 'utf8',
    env: { ...process.env, SORVIK_NATIVE_BINARY: absent, SORVIK_TOOLS_BINARY: absent },
  });
  const { nativeError, early, missing, once, wer } = JSON.parse(output);
  assert.match(nativeError, /sorvik_native\/web/);
  assert.match(early, /await init\(\)/);
  assert.match(missing, /nonexistent\/sorvik_web\.wasm.*npm run build:web/s);
  assert.equal(once, true);
  assert.equal(wer, 1 / 3);
});

test('a nested call from a getter of an argument gives the Node entry results', { skip }, async () => {
  const module = await web();
  const outcome = (api) => {
    const nested = [];
    const tokens = ['the', 'cat', 'sat'];
    Object.defineProperty(tokens, 1, {
      get() {
        nested.push(api.align('thank you', 'thankyou'), api.levenshteinDistance(['a', 'bc'], ['bc']));
        nested.push(api.errorRates(['x', 'y z'], 'x y', { alignment: true }));
        return 'cat';
      },
    });
    const outer = [api.levenshteinDistance(tokens, ['the', 'hat', 'sat']), api.errorRates(tokens, 'the hat sat')];
    return JSON.stringify({ outer, nested });
  };
  assert.equal(outcome(module), outcome(native));
});
