'use strict';

// A host that changes the language under the module: built-ins patched before
// the module is loaded, and prototypes holding setters, getters or read-only
// properties at the indices and names a result uses. Every result must equal
// the one computed in a clean host, with every element and property its own,
// and no user code may run while a result is built.

const test = require('node:test');
const assert = require('node:assert');
const { Worker } = require('node:worker_threads');

const path = require('node:path');

const { rawBinaryPath } = require('./fixtures/call-mix');
const { runNode, describe, lastJsonLine } = require('./fixtures/run-child');
const { matrixCases, beamCases, runAll, listed } = require('./fixtures/hostile-host-cases');

const raw = require(rawBinaryPath());

// Where a result is not made of own, dense data properties.
function ownershipProblems(value, where = 'result') {
  const problems = [];
  const own = (object, key) => {
    const d = Object.getOwnPropertyDescriptor(object, key);
    return d !== undefined && 'value' in d && d.writable && d.enumerable && d.configurable;
  };
  if (Array.isArray(value)) {
    for (let k = 0; k < value.length; k++) {
      if (!own(value, k)) problems.push(`${where}[${k}] not own`);
      else problems.push(...ownershipProblems(value[k], `${where}[${k}]`));
      if (problems.length > 5) break;
    }
  } else if (value !== null && typeof value === 'object') {
    assert.deepStrictEqual(Object.keys(value), ['scoreMatrix', 'backtraceMatrix'], where);
    for (const key of Object.keys(value)) {
      if (!own(value, key)) problems.push(`${where}.${key} not own`);
      else problems.push(...ownershipProblems(value[key], `${where}.${key}`));
    }
  }
  return problems;
}

test('built-ins patched or removed before the module is loaded change no result', async () => {
  const expected = JSON.stringify(listed(runAll(raw)));
  // The module is loaded with process.dlopen after the patches: Node's own
  // require machinery would trip over some of them.
  const script = `
    const { parentPort, workerData } = require('node:worker_threads');
    const { matrixCases, beamCases, runAll, listed } = require(workerData.cases);
    const saved = { species: Object.getOwnPropertyDescriptor(Array, Symbol.species) };
    const { defineProperty, getOwnPropertyDescriptor } = Reflect;
    const broken = () => { throw new Error('patched built-in called'); };
    const typedArrayPrototype = Object.getPrototypeOf(Int32Array.prototype);
    const replaced = [
      [String.prototype, 'charCodeAt', () => 97], [String.prototype, 'codePointAt', () => 97],
      [String.prototype, 'slice', broken], [String.prototype, 'isWellFormed', broken],
      [Map.prototype, 'get', broken], [Map.prototype, 'set', broken], [globalThis, 'Map', class extends Map {}],
      [Array.prototype, 'slice', broken], [Array.prototype, 'push', broken],
      [Function.prototype, 'call', broken], [Function.prototype, 'bind', broken], [Function.prototype, 'apply', broken],
      [Object, 'getOwnPropertyDescriptor', broken], [Object, 'getPrototypeOf', broken],
      [typedArrayPrototype, 'length', undefined, broken], [globalThis, 'Int32Array', broken],
      [globalThis, 'Symbol', broken], [JSON, 'parse', broken],
      // The pair sets of the beam search go through the global Array.from of
      // the moment, by design; nothing else reads the global.
      [globalThis, 'Array', { from: Array.from }],
    ];
    const before = replaced.map(([target, key]) => getOwnPropertyDescriptor(target, key));
    const module = { exports: {} };
    const cases = { matrix: matrixCases(), beam: beamCases() };
    delete Array[Symbol.species];
    for (const [target, key, value, getter] of replaced) {
      defineProperty(target, key, getter ? { get: getter, configurable: true } : { value, writable: true, configurable: true });
    }
    let results;
    let failure;
    try {
      process.dlopen(module, workerData.binary);
      results = runAll(module.exports, cases);
    } catch (error) {
      failure = String(error && error.stack);
    } finally {
      replaced.forEach(([target, key], k) => (before[k] ? defineProperty(target, key, before[k]) : delete target[key]));
      defineProperty(Array, Symbol.species, saved.species);
    }
    parentPort.postMessage(failure ? { failure } : { results: JSON.stringify(listed(results)) });
  `;
  const got = await new Promise((resolve, reject) => {
    const worker = new Worker(script, { eval: true, workerData: { cases: path.join(__dirname, 'fixtures', 'hostile-host-cases.js'), binary: rawBinaryPath() } });
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  assert.strictEqual(got.failure, undefined);
  assert.ok(got.results === expected, 'results differ from those of a clean host');
});

test('prototype setters, getters and read-only indices neither see nor change a result', () => {
  const cases = { matrix: matrixCases(), beam: beamCases() };
  const expected = listed(runAll(raw, cases));
  let setterCalls = 0;
  let nested = null;
  const patched = [
    // A setter that calls the module: a nested call in the middle of a result.
    [Array.prototype, 700, { set() { setterCalls++; nested = raw.computeLevenshteinDistanceMatrix('xyz', 'x'); }, configurable: true }],
    [Array.prototype, 0, { get: () => 'from getter', set() { setterCalls++; }, configurable: true }],
    [Array.prototype, 1, { value: 'read-only', writable: false, configurable: true }],
    [Array.prototype, 2, { get: () => 'from getter', configurable: true }],
    [Object.prototype, '7', { set() { setterCalls++; raw.computeSorvikDistanceMatrix(['a'], 'b'); }, configurable: true }],
    [Object.prototype, 'scoreMatrix', { get: () => 'from getter', set() { setterCalls++; }, configurable: true }],
    [Object.prototype, 'backtraceMatrix', { value: 'read-only', writable: false, configurable: true }],
  ];
  for (const [target, key, descriptor] of patched) Object.defineProperty(target, key, descriptor);
  let got;
  try {
    got = runAll(raw, cases);
  } finally {
    for (const [target, key] of patched) delete target[key];
  }
  assert.strictEqual(setterCalls, 0);
  assert.strictEqual(nested, null);
  got = listed(got);
  const names = [...matrixCases().flatMap(([name]) => [`levenshtein ${name}`, `sorvik ${name}`]), ...beamCases().map(([name]) => `beam ${name}`)];
  got.forEach((result, k) => {
    assert.deepStrictEqual(ownershipProblems(result), [], names[k]);
    assert.deepStrictEqual(result, expected[k], names[k]);
  });
});

test('a nested call from a setter on the prototype, once results are built again by assignment', () => {
  // The setter is defined and removed inside one outer call's argument
  // reading: the outer result is built after it is gone, the nested one
  // while it stands.
  const ref = ['a', 'b', 'c'];
  let inner;
  Object.defineProperty(ref, 1, {
    get() {
      Object.defineProperty(Array.prototype, 5, { set() { throw new Error('setter ran'); }, configurable: true });
      try {
        inner = raw.computeLevenshteinDistanceMatrix('a'.repeat(9), 'b'.repeat(9));
      } finally {
        delete Array.prototype[5];
      }
      return 'b';
    },
  });
  const outer = raw.computeLevenshteinDistanceMatrix(ref, 'b'.repeat(2000));
  assert.deepStrictEqual(outer, raw.computeLevenshteinDistanceMatrix('abc', 'b'.repeat(2000)));
  assert.deepStrictEqual(inner, raw.computeLevenshteinDistanceMatrix('a'.repeat(9), 'b'.repeat(9)));
  assert.deepStrictEqual(ownershipProblems(inner), []);
});


test('a proxy put behind Array.prototype is never consulted while results are built', () => {
  const cases = { matrix: matrixCases(), beam: beamCases() };
  const expected = listed(runAll(raw, cases));
  let traps = 0;
  const counting = new Proxy(Object.prototype, {
    has(target, key) { traps++; return Reflect.has(target, key); },
    get(target, key, receiver) { traps++; return Reflect.get(target, key, receiver); },
    set(target, key, value, receiver) { traps++; return Reflect.set(target, key, value, receiver); },
    getOwnPropertyDescriptor(target, key) { traps++; return Reflect.getOwnPropertyDescriptor(target, key); },
  });
  Object.setPrototypeOf(Array.prototype, counting);
  let got;
  try {
    got = runAll(raw, cases);
  } finally {
    Object.setPrototypeOf(Array.prototype, Object.prototype);
  }
  assert.strictEqual(traps, 0);
  got = listed(got);
  got.forEach((result, k) => {
    assert.deepStrictEqual(ownershipProblems(result), [], `result ${k}`);
    assert.deepStrictEqual(result, expected[k], `result ${k}`);
  });
});

// The only reads of globalThis.Array a call makes are the beam search's two
// lookups of Array.from; no result, however wide, is made by the global or
// changes with what it held at an earlier call.
for (const where of ['a fresh process', 'a worker']) {
  test(`from the first call of a load on, only the Array.from lookups read the global Array, in ${where}`, async () => {
    const script = path.join(__dirname, 'fixtures', 'global-reads-child.js');
    let report;
    if (where === 'a worker') {
      report = await new Promise((resolve, reject) => {
        const worker = new Worker(script);
        worker.once('message', resolve);
        worker.once('error', reject);
      });
    } else {
      const result = runNode([script]);
      assert.strictEqual(result.status, 0, describe(result));
      report = lastJsonLine(result);
    }
    assert.deepStrictEqual(report, {
      firstBeam: { reads: 2, result: '[[3,3,0]]' },
      wideAfterBeam: { reads: 0, plain: true },
      secondBeam: { reads: 2 },
      replacedDuringFirst: { reads: 0, constructed: 0, plain: true, width: 201 },
      replacedByGetter: { reads: 0, called: 0, plain: true },
    });
  });
}

// The package's own functions hold against the same host as the module:
// index setters and getters on the prototypes, installed after loading, take
// no entry of the arrays they build and hand back.
test('the package functions give the clean host results with index accessors on the prototypes', () => {
  const sorvik = require('../..');
  const calls = [
    ['align', () => sorvik.align('the cat sat on it', 'the bat sat ont it')],
    // a run of shifted words, paired word for word after the search
    ['align of shifted words', () => sorvik.align('ne riri du mu nelopo', 'airi lo mukane a ka')],
    ['prepareAlignmentInput', () => sorvik.prepareAlignmentInput('a cat', 'a bat sat')],
    ['corpusErrorRates', () => sorvik.corpusErrorRates(['a b', 'c d e', ''], ['a c', 'c d', 'x'], { alignment: true })],
    ['corpusErrorRates of tokens', () => sorvik.corpusErrorRates([['a', 'b']], [['a', 'c']])],
    ['errorRates of tokens', () => sorvik.errorRates(['a', 'b', 'c'], ['a', 'x', 'c'])],
    ['levenshteinDistance of tokens', () => sorvik.levenshteinDistance(['a', 'b', 'c'], ['a', 'c'])],
  ];
  const expected = calls.map(([, call]) => call());
  let setterCalls = 0;
  const patched = [
    [Array.prototype, 0, { get: () => undefined, set() { setterCalls++; }, configurable: true }],
    [Array.prototype, 1, { set() { setterCalls++; throw new Error('setter ran'); }, configurable: true }],
    [Object.prototype, 2, { value: 'read-only', writable: false, configurable: true }],
  ];
  for (const [target, key, descriptor] of patched) Object.defineProperty(target, key, descriptor);
  let got;
  try {
    got = calls.map(([, call]) => call());
  } finally {
    for (const [target, key] of patched) delete target[key];
  }
  assert.strictEqual(setterCalls, 0);
  calls.forEach(([name], k) => assert.deepStrictEqual(got[k], expected[k], name));
});
