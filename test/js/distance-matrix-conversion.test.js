'use strict';

// The matrices the module hands to JavaScript, checked against a plain
// reference DP on random inputs: strings and arrays of strings, both cost
// models, with and without backtrace, empty sides and a row longer than any
// chunk; the shape of the arrays (genuine arrays without holes, plain
// numbers) in the main thread and in a worker; results unchanged by built-ins
// patched after loading; and a nested call made from a getter during a call.

const assert = require('node:assert/strict');
const path = require('node:path');
const { test } = require('node:test');
const { Worker } = require('node:worker_threads');

const native = require('../..');
const { referenceDistanceMatrix } = require('../reference/distance-matrix');

const { seededRandom } = require('../inputs/seeded-random');

const MODULE_PATH = path.join(__dirname, '..', '..');
const FUNCTIONS = {
  levenshtein: native.computeLevenshteinDistanceMatrix,
  sorvik: native.computeSorvikDistanceMatrix,
};

// Whole numbers below `limit` from the tests' one seeded generator.
function generator(seed) {
  const random = seededRandom(seed);
  return (limit) => Math.floor(random() * limit);
}

// Characters that exercise each part of the token rules: delimiters, one- to
// four-byte code points, and lone surrogates (which read as U+FFFD, so a lone
// surrogate equals any other one and U+FFFD itself).
const CHARACTERS = ['a', 'b', 'c', '<', '>', ' ', 'é', '€', '😀', '\ufffd', '\ud800', '\udc00'];
const WORDS = ['', 'a', 'ab', 'abc', '<', '>', '<<', '< ', 'é', '€', '😀', 'x😀', '\ufffd', '\ud800', '\udc00', 'a\ud800', 'a\udfff', 'a\ufffd', '__proto__', '7'];

function randomValue(random, kind, length) {
  if (kind === 'string') {
    let text = '';
    for (let k = 0; k < length; k++) text += CHARACTERS[random(CHARACTERS.length)];
    return text;
  }
  return Array.from({ length }, () => WORDS[random(WORDS.length)]);
}

// Every case: [ref kind, hyp kind, ref length, hyp length].
const SHAPES = [
  ['string', 'string', 0, 0],
  ['string', 'string', 5, 0],
  ['string', 'string', 0, 4],
  ['array', 'array', 0, 3],
  ['string', 'string', 12, 9],
  ['array', 'array', 11, 13],
  ['string', 'array', 10, 8],
  ['array', 'string', 7, 12],
  ['string', 'string', 300, 260],
  ['array', 'array', 250, 270],
];

function randomCases(seed) {
  const random = generator(seed);
  const cases = [];
  for (const [refKind, hypKind, m, n] of SHAPES) {
    for (let repeat = 0; repeat < 3; repeat++) {
      cases.push({ ref: randomValue(random, refKind, m), hyp: randomValue(random, hypKind, n) });
    }
  }
  return cases;
}

// Every difference from a genuine array of rows, each a genuine array of
// plain integers with no holes, of the expected size.
function shapeProblems(matrix, rows, cols) {
  const problems = [];
  if (!Array.isArray(matrix) || matrix.length !== rows || Object.keys(matrix).length !== rows) {
    return [`outer array is not ${rows} rows`];
  }
  matrix.forEach((row, i) => {
    if (!Array.isArray(row) || row.length !== cols || Object.keys(row).length !== cols) {
      problems.push(`row ${i} is not a full array of ${cols} cells`);
    } else if (!row.every((cell) => typeof cell === 'number' && Number.isInteger(cell))) {
      problems.push(`row ${i} holds a value that is no integer number`);
    }
  });
  return problems;
}

function checkCall(ref, hyp, model, backtrace) {
  const actual = FUNCTIONS[model](ref, hyp, backtrace);
  const expected = referenceDistanceMatrix(ref, hyp, model, backtrace);
  assert.deepEqual(actual, expected);
  const score = backtrace ? actual.scoreMatrix : actual;
  const rows = score.length;
  const cols = score[0].length;
  assert.deepEqual(shapeProblems(score, rows, cols), []);
  if (backtrace) {
    assert.deepEqual(Object.keys(actual), ['scoreMatrix', 'backtraceMatrix']);
    assert.deepEqual(shapeProblems(actual.backtraceMatrix, rows, cols), []);
  }
}

test('random inputs give the reference matrices, rows as genuine arrays of numbers', () => {
  for (const { ref, hyp } of randomCases(17)) {
    for (const model of ['levenshtein', 'sorvik']) {
      for (const backtrace of [false, true]) {
        checkCall(ref, hyp, model, backtrace);
      }
    }
  }
});

test('a row longer than the reused buffer, and many rows of one cell', () => {
  const random = generator(5);
  const wide = randomValue(random, 'string', 70000);
  checkCall(wide, 'ab<', 'sorvik', true);
  checkCall(Array.from(wide.slice(0, 66000)), ['a'], 'levenshtein', false);
  checkCall('', randomValue(random, 'string', 70000), 'levenshtein', true);
});

test('the same results in a worker, with built-ins patched after loading', async () => {
  const cases = randomCases(23).filter((_, k) => k % 2 === 0);
  const script = `
    const { parentPort, workerData } = require('node:worker_threads');
    const native = require(workerData.modulePath);
    const run = () => {
      const results = [];
      for (const { ref, hyp } of workerData.cases) {
        results[results.length] = [
          native.computeLevenshteinDistanceMatrix(ref, hyp),
          native.computeSorvikDistanceMatrix(ref, hyp, true),
        ];
      }
      return results;
    };
    const plain = run();
    const broken = () => { throw new Error('patched built-in called'); };
    // Every built-in below is replaced for the second run only, then put back
    // before the results are posted: Node's own messaging code uses some of
    // them, and the test is about the module's calls, not about Node's.
    const { defineProperty, getOwnPropertyDescriptor } = Reflect;
    const typedArrayPrototype = Object.getPrototypeOf(Int32Array.prototype);
    const replaced = [
      [Array.prototype, 'push'], [Array.prototype, 'slice'], [Array.prototype, 'fill'],
      [Array, 'from'], [Array, 'of'], [JSON, 'parse'], [JSON, 'stringify'], [Reflect, 'apply'],
      [Function.prototype, 'call'], [Function.prototype, 'apply'],
      [String.prototype, 'charCodeAt'], [String.prototype, 'codePointAt'], [String.prototype, 'slice'],
      [String.prototype, 'isWellFormed'], [Map.prototype, 'get'], [Map.prototype, 'set'],
      [typedArrayPrototype, 'length', 'getter'], [Array, Symbol.species, 'getter'],
      [Array.prototype, 'constructor', 'getter'],
      [globalThis, 'Int32Array'], [globalThis, 'Array'], [globalThis, 'Map'], [globalThis, 'Object'],
    ];
    const saved = replaced.map(([target, key]) => getOwnPropertyDescriptor(target, key));
    for (const [target, key, kind] of replaced) {
      defineProperty(target, key, kind === 'getter'
        ? { get: broken, configurable: true }
        : { value: broken, writable: true, configurable: true });
    }
    let patched;
    try {
      patched = run();
    } finally {
      replaced.forEach(([target, key], k) => {
        if (saved[k] === undefined) delete target[key];
        else defineProperty(target, key, saved[k]);
      });
    }
    parentPort.postMessage({ plain, patched });
  `;
  const { plain, patched } = await new Promise((resolve, reject) => {
    const worker = new Worker(script, { eval: true, workerData: { modulePath: MODULE_PATH, cases } });
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  cases.forEach(({ ref, hyp }, k) => {
    const expected = [referenceDistanceMatrix(ref, hyp, 'levenshtein', false), referenceDistanceMatrix(ref, hyp, 'sorvik', true)];
    assert.deepEqual(plain[k], expected);
    assert.deepEqual(patched[k], expected);
    const rows = expected[0].length;
    const cols = expected[0][0].length;
    assert.deepEqual(shapeProblems(plain[k][0], rows, cols), []);
    assert.deepEqual(shapeProblems(patched[k][1].backtraceMatrix, rows, cols), []);
  });
});

test('a call made by a getter during a call gives both callers their own results', () => {
  const inner = [];
  const ref = ['a', 'b', '<', 'c'];
  Object.defineProperty(ref, 2, {
    get() {
      inner.push(native.computeLevenshteinDistanceMatrix('xy<z', ['x', 'z'], true));
      inner.push(native.computeSorvikDistanceMatrix(['w', '>'], 'w>>'));
      return '<';
    },
  });
  const outer = native.computeSorvikDistanceMatrix(ref, ['a', 'c', 'b'], true);
  assert.deepEqual(outer, referenceDistanceMatrix(['a', 'b', '<', 'c'], ['a', 'c', 'b'], 'sorvik', true));
  assert.deepEqual(inner, [
    referenceDistanceMatrix('xy<z', ['x', 'z'], 'levenshtein', true),
    referenceDistanceMatrix(['w', '>'], 'w>>', 'sorvik', false),
  ]);
});

test('word arrays on both sides: tokens equal by their UTF-8 form, whatever words came before', () => {
  const cases = [
    [['\ud800', 'a\udc00', '\ufffd', 'a\ufffd', '\ud83d\ude00', '\ud83d', '<', '>'], ['\ufffd', 'a\ufffd', '\udfff', 'a\ud800', '\ud83d\ude00', '\ude00', '>', '<']],
    [['__proto__', 'constructor', '7', 'toString', 'hasOwnProperty', '<'], ['7', '__proto__', 'valueOf', 'constructor', '<<']],
  ];
  for (const [ref, hyp] of cases) {
    for (const [name, fn] of Object.entries(FUNCTIONS)) {
      const expected = referenceDistanceMatrix(ref, hyp, name, true);
      assert.deepEqual(fn(ref, hyp, true), expected, name);
      // The same tokens against a string side are read the other way.
      assert.deepEqual(fn(ref, hyp.join(''), true), referenceDistanceMatrix(ref, hyp.join(''), name, true), name);
    }
  }
});

test('a call from a getter that makes the reader start a new word table leaves the outer ids alone', () => {
  // The reader keeps the words it has seen and starts a new table at the
  // start of a call once it holds more than 65536; the outer call must keep
  // the table it started with.
  const many = (tag) => Array.from({ length: 70000 }, (_, k) => `${tag}${k}`);
  const ref = ['one', 'two', 'three', 'one'];
  Object.defineProperty(ref, 2, {
    get() {
      native.computeLevenshteinDistanceMatrix(many('x'), ['x1']);
      native.computeLevenshteinDistanceMatrix(many('y'), ['y1']);
      return 'three';
    },
  });
  const hyp = ['two', 'three', 'one', 'one'];
  assert.deepEqual(native.computeSorvikDistanceMatrix(ref, hyp, true), referenceDistanceMatrix(['one', 'two', 'three', 'one'], hyp, 'sorvik', true));
});

test('word arrays read in several batches, by count and by text length, against a string and an array', () => {
  const random = generator(31);
  const many = Array.from({ length: 70000 }, () => WORDS[random(WORDS.length)]);
  const long = Array.from({ length: 1100 }, (_, k) => `${'<ab'[k % 3]}`.repeat(1000 + (k % 7)));
  for (const [ref, hyp] of [[many, 'a<\ud800'], [long, 'a<'], [long, ['a', '<<']]]) {
    checkCall(ref, hyp, 'sorvik', false);
  }
  checkCall('ab<', many, 'levenshtein', true);
});

test('two word arrays around the length read without asking first: each element read once, growth honoured', () => {
  const binary = require(process.env.SORVIK_NATIVE_BINARY || path.join(MODULE_PATH, 'build', 'Release', 'sorvik_native.node'));
  const random = generator(47);
  const words = (length) => Array.from({ length }, () => WORDS[random(WORDS.length)]);
  // [ref length, hyp length, elements a getter at ref's index 1 appends to ref]
  const cases = [
    [64, 64, 0],
    [64, 65, 0],
    [65, 64, 0],
    [2, 64, 0],
    [64, 3, 70],
    [5, 5, 200],
    // More than one batch of the reader holds.
    [2, 4, 70000],
  ];
  for (const [m, n, grown] of cases) {
    for (const fn of [native.computeSorvikDistanceMatrix, binary.computeSorvikDistanceMatrix]) {
      const ref = words(m);
      const hyp = words(n);
      const appended = words(grown);
      const second = ref[1];
      let reads = 0;
      Object.defineProperty(ref, 1, {
        get() {
          reads++;
          ref.push(...appended);
          return second;
        },
      });
      const expected = referenceDistanceMatrix([...ref.slice(0, 1), second, ...ref.slice(2, m), ...appended], hyp, 'sorvik', true);
      reads = 0;
      const actual = fn(ref, hyp, true);
      assert.equal(reads, 1, `${m} x ${n}, ${grown} appended`);
      assert.deepEqual(actual, expected, `${m} x ${n}, ${grown} appended`);
    }
  }
});

test('a call with two word arrays made from a getter while two word arrays are read: each call keeps its own tokens', () => {
  // The outer hyp's 'z' stands where the inner ref has 'z' and the outer ref
  // has 'r': mixing the two calls' reference tokens would match it to 'r'.
  const inner = [];
  const ref = ['p', 'q', 'r', 's', 'r'];
  const hyp = ['p', 'q', 'z', 's', 'q'];
  Object.defineProperty(hyp, 1, {
    get() {
      inner.push(native.computeLevenshteinDistanceMatrix(['y', 'y', 'z', 'y'], ['y', 'x', 'z']));
      return 'q';
    },
  });
  for (const [name, fn] of Object.entries(FUNCTIONS)) {
    inner.length = 0;
    assert.deepEqual(fn(ref, hyp, true), referenceDistanceMatrix(ref, ['p', 'q', 'z', 's', 'q'], name, true), name);
    assert.deepEqual(inner, [referenceDistanceMatrix(['y', 'y', 'z', 'y'], ['y', 'x', 'z'], 'levenshtein', false)], name);
  }
});

test('word arrays whose hypothesis repeats the reference with tokens inserted, deleted and replaced', () => {
  const random = generator(53);
  const vocabulary = ['a', 'b', 'ab', 'ba', '<', '>', '\ud800', '\ufffd', 'x\udc00', 'x\ufffd', 'long token'];
  for (let repeat = 0; repeat < 40; repeat++) {
    const ref = Array.from({ length: 1 + random(40) }, () => vocabulary[random(vocabulary.length)]);
    const hyp = [];
    for (const token of ref) {
      const edit = random(10);
      if (edit === 0) continue;
      if (edit === 1) hyp.push(vocabulary[random(vocabulary.length)]);
      // Equal text in a string of its own, not the same string.
      hyp.push(edit === 2 ? [...token].join('') : token);
      if (edit === 3) hyp.push(vocabulary[random(vocabulary.length)]);
    }
    checkCall(ref, hyp, repeat % 2 === 0 ? 'levenshtein' : 'sorvik', repeat % 3 === 0);
  }
});
