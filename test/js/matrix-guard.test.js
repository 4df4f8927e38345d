'use strict';

// The package entry refuses matrix calls whose result cannot fit in the heap,
// before any native work, and changes nothing about any other call.

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const sorvik = require('../..');
const { rawBinaryPath, CALLS, FAILING_CALLS } = require('./fixtures/call-mix');
const { runNode, describe, lastJsonLine } = require('./fixtures/run-child');

const raw = require(rawBinaryPath());
const guardChild = path.join(__dirname, 'fixtures', 'guard-child.js');
// A small heap keeps the calls near its limit fast.
const SMALL_HEAP = '--max-old-space-size=96';

function outcome(fn, args) {
  try {
    return { value: fn(...args) };
  } catch (error) {
    return { error: { type: error.constructor.name, message: error.message } };
  }
}

test('every call below the limit behaves exactly as the raw module', () => {
  const matrixCalls = CALLS.filter(([name]) => name !== 'sorvikBeamSearch').map(([name, args]) => [name, name, () => args]);
  const rows = [...matrixCalls, ...FAILING_CALLS.filter(([, name]) => name !== 'sorvikBeamSearch')];
  assert.ok(rows.length >= 10);
  for (const [row, name, makeArgs] of rows) {
    assert.deepStrictEqual(outcome(sorvik[name], makeArgs()), outcome(raw[name], makeArgs()), row);
  }
  assert.strictEqual(sorvik.sorvikBeamSearch, raw.sorvikBeamSearch);
});

test('a matrix at the largest size the guard accepts is returned, with and without backtrace', () => {
  for (const backtrace of ['false', 'true']) {
    const result = runNode([SMALL_HEAP, guardChild, 'largest', 'square', backtrace]);
    assert.strictEqual(result.status, 0, describe(result));
    const report = lastJsonLine(result);
    assert.deepStrictEqual(report.result, { rows: report.rows, cols: report.cols }, JSON.stringify(report));
    assert.ok(report.n >= 0.95 * report.rough, JSON.stringify(report));
    assert.strictEqual(report.doubled, 'RangeError');
  }
});

test('a matrix over what the heap can give is refused with a RangeError before any native work', () => {
  const result = runNode([SMALL_HEAP, guardChild, 'over-limit']);
  assert.strictEqual(result.status, 0, describe(result));
  const { heapLimit, cases } = lastJsonLine(result);
  const expectations = {
    'strings over the limit': { type: 'RangeError', lengths: [4000, 3000] },
    'arrays over the limit, element getters untouched': { type: 'RangeError', lengths: [4000, 3000], getterRuns: 0 },
    'backtrace doubles the cells': { type: 'RangeError', lengths: [2400, 2400] },
    'astral strings counted in code points': { type: 'RangeError', lengths: [4000, 3000] },
  };
  for (const [name, expected] of Object.entries(expectations)) {
    const got = cases[name];
    assert.ok(got, name);
    assert.strictEqual(got.type, expected.type, `${name}: ${got.message}`);
    assert.match(got.message, new RegExp(`ref length ${expected.lengths[0]} and hyp length ${expected.lengths[1]} would need about \\d+ bytes of heap`), name);
    assert.match(got.message, new RegExp(`heap_size_limit ${heapLimit} bytes, \\d+ of them taken, \\d+ free for results`), name);
    if ('getterRuns' in expected) assert.strictEqual(got.getterRuns, expected.getterRuns, name);
  }
  // Not refused: left to the native checks.
  assert.deepStrictEqual(cases['proxy of a long array'], { type: 'Error', message: 'An array was expected' });
  assert.deepStrictEqual(cases['string wrapper object'], { type: 'Error', message: 'An array was expected' });
  assert.deepStrictEqual(cases['explicit undefined backtrace'], { type: 'TypeError', message: 'A boolean was expected' });
  assert.deepStrictEqual(cases['non-string element after a long ref'], { type: 'TypeError', message: 'A string was expected' });
});

test('what the program holds counts: a second result that fits alone is refused while the first lives', () => {
  const result = runNode([SMALL_HEAP, guardChild, 'live']);
  assert.strictEqual(result.status, 0, describe(result));
  const { n, kept, second, third, collectorBefore, collectorAfter } = lastJsonLine(result);
  assert.strictEqual(kept, n + 1);
  assert.strictEqual(second.type, 'RangeError', JSON.stringify(second));
  assert.match(second.message, new RegExp(`ref length ${n} and hyp length ${n}`));
  assert.deepStrictEqual(third, { rows: n + 1, cols: n + 1 });
  // The guard's collector is its own: no gc appears for the program.
  assert.strictEqual(collectorBefore, 'undefined');
  assert.strictEqual(collectorAfter, 'undefined undefined');
});

test('an element getter that grows an array cannot slip a longer array past the guard', () => {
  const result = runNode([SMALL_HEAP, guardChild, 'growing']);
  assert.strictEqual(result.status, 0, describe(result));
  const { grown, getterRuns, shrunk } = lastJsonLine(result);
  assert.strictEqual(grown.type, 'RangeError', JSON.stringify(grown));
  assert.match(grown.message, /ref length 12000 and hyp length 12000/);
  assert.strictEqual(getterRuns, 1);
  // An array shrunk while it is read gives the rows of the elements read.
  assert.deepStrictEqual(shrunk, raw.computeLevenshteinDistanceMatrix('xy', ['x', 'y']));
});

test('what the heap can give follows the heap limit of the running process', () => {
  const small = lastJsonLine(runNode([SMALL_HEAP, guardChild, 'headroom']));
  const large = lastJsonLine(runNode(['--max-old-space-size=400', guardChild, 'headroom']));
  assert.ok(large.heapLimit > small.heapLimit);
  assert.ok(large.free > 3 * small.free, `${small.free} vs ${large.free}`);
});

test('array arguments are read as the module reads them, and the guard reads none of them', () => {
  const reads = [];
  const logged = (name, values) => {
    const array = [...values];
    for (let k = 0; k < values.length; k++) {
      Object.defineProperty(array, k, {
        get() {
          reads.push(`${name}${k}`);
          return values[k];
        },
      });
    }
    return array;
  };
  for (const [fn, args] of [
    [sorvik.computeLevenshteinDistanceMatrix, () => [logged('r', ['a', 'b']), logged('h', ['b'])]],
    [raw.computeLevenshteinDistanceMatrix, () => [logged('r', ['a', 'b']), logged('h', ['b'])]],
  ]) {
    reads.length = 0;
    assert.deepStrictEqual(fn(...args()), [[0, 1, 2], [1, 1, 1]]);
    assert.deepStrictEqual(reads, ['r0', 'r1', 'h0']);
  }
  // A non-string element ends the read: hyp is never read, as natively.
  for (const fn of [sorvik.computeSorvikDistanceMatrix, raw.computeSorvikDistanceMatrix]) {
    reads.length = 0;
    assert.throws(() => fn(logged('r', ['a', 3, 'c']), logged('h', ['b'])), { name: 'TypeError', message: 'A string was expected' });
    assert.deepStrictEqual(reads, ['r0', 'r1']);
  }
  // The guard itself reads no element and runs no accessor of the
  // prototypes: it hands the module the caller's own arrays, with its
  // question about the lengths read as the receiver, and the caller's
  // receiver never reaches the module (a stand-in for it shows them).
  const { guardMatrixFunction } = require('../../lib/matrix-guard');
  const passedOn = guardMatrixFunction('probe', function (...args) {
    return { receiver: this, args };
  });
  let stores = 0;
  for (const proto of [Array.prototype, Object.prototype]) {
    Object.defineProperty(proto, '0', {
      configurable: true,
      get: () => 'p',
      set: () => {
        stores += 1;
      },
    });
  }
  const ref = logged('r', ['a', 'b']);
  const hyp = ['c'];
  let passed;
  let passedStrings;
  try {
    reads.length = 0;
    passed = passedOn.call(() => 'caller', ref, hyp, true, 'extra');
    passedStrings = passedOn.call(() => 'caller', 'a'.repeat(100), 'b');
  } finally {
    delete Array.prototype[0];
    delete Object.prototype[0];
  }
  assert.strictEqual(stores, 0);
  assert.deepStrictEqual(reads, []);
  assert.strictEqual(passed.args.length, 4);
  assert.ok(passed.args[0] === ref && passed.args[1] === hyp && passed.args[2] === true && passed.args[3] === 'extra');
  assert.strictEqual(typeof passed.receiver, 'function');
  assert.strictEqual(passed.receiver(3, 3, 1, 6), undefined);
  assert.strictEqual(passedStrings.receiver, undefined);
  // The question refuses what the heap cannot give, by the lengths read.
  assert.throws(() => passed.receiver(1e6, 1e6, 1, 2e6), { name: 'RangeError', message: /probe: the result for ref length 1000000 and hyp length 1000000/ });
  assert.throws(() => passed.receiver(0, 0, 0, 1e9), { name: 'RangeError', message: /probe: the array arguments \(at least 1000000000 elements read\)/ });
});

test('an element getter that installs a prototype accessor or proxy halfway through the read runs none of it', () => {
  let stores = 0;
  const installs = {
    'a setter on Array.prototype[1]': () =>
      Object.defineProperty(Array.prototype, '1', { configurable: true, get: () => 'p', set: () => (stores += 1) }),
    'a setter on Object.prototype[2]': () =>
      Object.defineProperty(Object.prototype, '2', { configurable: true, get: () => 'p', set: () => (stores += 1) }),
    'a proxy behind Array.prototype': () =>
      Object.setPrototypeOf(Array.prototype, new Proxy(Object.prototype, {
        set: () => (stores += 1),
        has: () => (stores += 1),
        get: (target, key, receiver) => Reflect.get(target, key, receiver),
      })),
  };
  const expected = raw.computeLevenshteinDistanceMatrix(['a', 'b', 'c'], ['d', 'e', 'f'], true);
  for (const [label, install] of Object.entries(installs)) {
    stores = 0;
    const ref = ['a', 'b', 'c'];
    Object.defineProperty(ref, 0, { get: () => (install(), 'a') });
    let result;
    try {
      result = sorvik.computeLevenshteinDistanceMatrix(ref, ['d', 'e', 'f'], true);
    } finally {
      Object.setPrototypeOf(Array.prototype, Object.prototype);
      delete Array.prototype[1];
      delete Object.prototype[2];
    }
    assert.strictEqual(stores, 0, label);
    assert.deepStrictEqual(result, expected, label);
    for (const row of [...result.scoreMatrix, ...result.backtraceMatrix]) {
      assert.strictEqual(Object.getPrototypeOf(row), Array.prototype, label);
      assert.deepStrictEqual(Object.keys(row), ['0', '1', '2', '3'], label);
    }
  }
});

test('calls that once ended the process with a fatal heap exhaustion now throw a RangeError', () => {
  const entry = JSON.stringify(path.join(__dirname, '..', '..'));
  const report = `const outcome=(f)=>{try{f();return 'completed'}catch(e){return e.constructor.name}};`;
  const cases = [
    // accepted by a fixed share of heap_size_limit, died at 1 GB
    ['--max-old-space-size=1024', `const s=require(${entry});${report}console.log(outcome(()=>s.computeLevenshteinDistanceMatrix('a'.repeat(10900),'b'.repeat(10900))))`, 'RangeError'],
    // the first result still held
    ['--max-old-space-size=512', `const s=require(${entry});${report}const a=s.computeLevenshteinDistanceMatrix('a'.repeat(6000),'b'.repeat(6000));console.log(outcome(()=>s.computeLevenshteinDistanceMatrix('a'.repeat(6000),'b'.repeat(6000))), a.length)`, 'RangeError 6001'],
    // an element getter growing the array after its length was judged
    ['--max-old-space-size=512', `const s=require(${entry});${report}const h=['b'];Object.defineProperty(h,0,{get(){for(let k=1;k<12000;k++)h[k]='b';return 'b'}});console.log(outcome(()=>s.computeLevenshteinDistanceMatrix('a'.repeat(12000),h)))`, 'RangeError'],
  ];
  for (const [heap, script, expected] of cases) {
    const result = runNode([heap, '-e', script]);
    assert.strictEqual(result.status, 0, describe(result));
    assert.strictEqual(result.stdout.trim(), expected, script);
  }
});

// V8 keeps an array whose length is set past 2^25 as a dictionary of its
// elements, many times the dense store the guard counts, and cannot make one
// much longer at all: such a matrix is refused before it is computed, by the
// module and the package alike, and the longest row allowed is made densely.
test('a matrix row of more than 2^25 cells, or more than 2^25 rows, is refused with a RangeError', () => {
  const limit = 2 ** 25;
  const long = 'a'.repeat(limit);
  const cases = [
    [[long, ''], `ref has ${limit} tokens: a matrix row would hold ${limit + 1} cells, more than the ${limit} an array of the result may hold`],
    [['', long, true], `hyp has ${limit} tokens: a matrix would have ${limit + 1} rows, more than the ${limit} an array of the result may hold`],
  ];
  for (const [args, message] of cases) {
    for (const fn of [raw.computeLevenshteinDistanceMatrix, sorvik.computeSorvikDistanceMatrix]) {
      assert.throws(() => fn(...args), { name: 'RangeError', message });
    }
  }
  const [row] = raw.computeLevenshteinDistanceMatrix(long.slice(1), '');
  assert.strictEqual(row.length, limit);
  assert.strictEqual(row[limit - 1], limit - 1);
});

// The module asks a function receiver marked as the guard's question
// (lib/matrix-guard.js) about the lengths of the arrays before it reads them,
// while it reads a long array (after every batch), and about the lengths it
// read before it builds the result, unless that is surely small; the
// question's exception ends the call. A function receiver without the mark
// is never called.
const marked = (fn) => Object.defineProperty(fn, 'sorvikNativeResultJudge', { value: true });

test('the raw module asks a function receiver about the lengths it read', () => {
  const asked = [];
  const judge = marked((...lengths) => {
    asked.push(lengths);
  });
  const long = new Array(70000).fill('a');
  // The same function without the mark, as the receiver of a method call.
  const unmarked = (...lengths) => asked.push(lengths);
  unmarked.matrix = raw.computeLevenshteinDistanceMatrix;
  assert.strictEqual(unmarked.matrix(long, ['a', 'b'], true).scoreMatrix[2][70000], 69999);
  assert.strictEqual(unmarked.matrix('a'.repeat(5000), 'b'.repeat(5000))[5000][5000], 5000);
  assert.deepStrictEqual(asked, []);
  const result = raw.computeLevenshteinDistanceMatrix.call(judge, long, ['a', 'b'], true);
  assert.strictEqual(result.scoreMatrix[2][70000], 69999);
  // The lengths as they stand, one full batch read (the scratch buffer's
  // cells less its header), then the lengths read.
  assert.strictEqual(asked.length, 3);
  const [, [, , , read]] = asked;
  assert.ok(read > 60000 && read < 70000, String(read));
  assert.deepStrictEqual(asked, [[70000, 2, 2, 70002], [0, 0, 0, read], [70000, 2, 2, 70002]]);
  asked.length = 0;
  raw.computeSorvikDistanceMatrix.call(judge, ['a', 'b'], 'ab');
  raw.computeSorvikDistanceMatrix.call(judge, 'a'.repeat(5000), 'b'.repeat(5000));
  raw.computeSorvikDistanceMatrix('a'.repeat(5000), ['b', 'c']);
  // Strings are asked about too once the result is large; an ordinary call
  // asks nothing.
  assert.deepStrictEqual(asked, [[5000, 5000, 1, 0]]);
  const refusal = new RangeError('no room');
  assert.throws(
    () =>
      raw.computeLevenshteinDistanceMatrix.call(
        marked(() => {
          throw refusal;
        }),
        long,
        'ab',
      ),
    (error) => error === refusal,
  );
});

// The receiver's mark is looked at only when there is something to ask: a
// call whose result is surely small runs no code of a proxy receiver, and a
// large one looks the mark up on it but never calls it unmarked.
test('the module looks at a function receiver only when its result is large', () => {
  const traps = [];
  const receiver = new Proxy(function judge() {}, {
    getOwnPropertyDescriptor(target, key) {
      traps.push(`own ${String(key)}`);
      return Reflect.getOwnPropertyDescriptor(target, key);
    },
    has(target, key) {
      traps.push(`has ${String(key)}`);
      return Reflect.has(target, key);
    },
    apply() {
      traps.push('apply');
    },
  });
  assert.deepStrictEqual(raw.computeLevenshteinDistanceMatrix.call(receiver, ['a', 'b'], ['b']), [[0, 1, 2], [1, 1, 1]]);
  assert.deepStrictEqual(raw.computeSorvikDistanceMatrix.call(receiver, 'ab', ['b'], true).scoreMatrix, [[0, 1, 2], [1, 2, 1]]);
  assert.deepStrictEqual(traps, []);
  const large = raw.computeLevenshteinDistanceMatrix.call(receiver, 'a'.repeat(5000), ['a', 'b']);
  assert.strictEqual(large[2][5000], 4999);
  assert.deepStrictEqual(traps, ['own sorvikNativeResultJudge']);
});
