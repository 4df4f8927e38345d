'use strict';

// A pool's corpusErrorRates on a corpus large enough to be cut into pieces
// for several workers: the very result of the synchronous call (the real
// corpus and seeded random pairs, with options), errors that name the pair
// by its index in the whole corpus, workers lost in the middle, close, and a
// host whose prototypes and globals are changed.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const sorvikNative = require('../..');
const { MIN_PIECE_PAIRS } = require('../../lib/pool-corpus');
const { readCorpus, CORPUS_FILES } = require('../corpus/read-corpus');
const { seededRandom } = require('../inputs/seeded-random');
const { runNode, describe, lastJsonLine } = require('./fixtures/run-child');

const { createPool, corpusErrorRates } = sorvikNative;

const VOCABULARY = ['the', 'The', 'cat', 'sat,', 'on', 'mat.', 'a', 'Café', 'cafe\u0301', '𝔸𝔹', 'x', "don't", 'dont'];

// Pairs of a few words each: empty texts, runs of white space, marks
// outside the Basic Multilingual Plane, now and then a token array.
function randomPairs(seed, count) {
  const random = seededRandom(seed);
  const text = () => {
    const words = [];
    for (let k = Math.floor(random() * 8); k > 0; k--) words.push(VOCABULARY[Math.floor(random() * VOCABULARY.length)]);
    return random() < 0.1 ? words : words.join(random() < 0.2 ? '  \t' : ' ');
  };
  const refs = [];
  const hyps = [];
  for (let p = 0; p < count; p++) {
    refs.push(text());
    hyps.push(text());
  }
  return [refs, hyps];
}

function wholeCorpus() {
  const pairs = CORPUS_FILES.flatMap((name) => readCorpus(name));
  return [pairs.map((pair) => pair.ref), pairs.map((pair) => pair.hyp)];
}

async function settle(promise) {
  try {
    return { value: await promise };
  } catch (error) {
    return { error: { name: error.name, message: error.message, type: error.constructor } };
  }
}

function settleNow(fn) {
  try {
    return { value: fn() };
  } catch (error) {
    return { error: { name: error.name, message: error.message, type: error.constructor } };
  }
}

// The same result as the synchronous call, down to the order of the keys
// and one normalization record shared by every pair.
function assertSameResult(got, expected, what) {
  assert.deepStrictEqual(got, expected, what);
  assert.deepEqual(Object.keys(got), Object.keys(expected), what);
  assert.deepEqual(Object.keys(got.pairs[0]), Object.keys(expected.pairs[0]), what);
  assert.deepEqual(Object.keys(got.pairs[0].wer), Object.keys(expected.pairs[0].wer), what);
  assert.ok(
    got.pairs.every((pair) => pair.normalization === got.normalization),
    `${what}: every pair holds the corpus' normalization record`,
  );
}

test('a corpus cut into pieces for several workers gives the result of one synchronous call', async (t) => {
  const pools = [createPool({ threads: 1 }), createPool({ threads: 4 })];
  t.after(() => Promise.all(pools.map((pool) => pool.close())));
  const inputs = [
    ['the corpus', wholeCorpus()],
    ['random pairs, one piece too few to cut', randomPairs(1, 2 * MIN_PIECE_PAIRS - 1)],
    ['random pairs, just enough to cut', randomPairs(2, 2 * MIN_PIECE_PAIRS)],
    ['random pairs, pieces of unequal size', randomPairs(3, 40 * MIN_PIECE_PAIRS + 7)],
  ];
  const options = [
    undefined,
    { normalize: { lowercase: true, removePunctuation: true } },
    { characters: 'graphemes', tokenizer: 'segmenter', locale: 'en' },
    { alignment: true },
  ];
  for (const [label, [refs, hyps]] of inputs) {
    for (const option of options) {
      const args = option === undefined ? [refs, hyps] : [refs, hyps, option];
      const expected = corpusErrorRates(...args);
      const answers = await Promise.all(pools.map((pool) => pool.corpusErrorRates(...args)));
      for (const [k, answer] of answers.entries()) {
        assertSameResult(answer, expected, `${label}, ${JSON.stringify(option)}, ${pools[k].threads} threads`);
      }
    }
  }
  // the 4-thread pool did share its large calls out
  assert.equal(pools[1].slots.length, 4);
});

test('errors name the pair in the whole corpus, the first one as the synchronous call does', async (t) => {
  const pool = createPool({ threads: 3 });
  t.after(() => pool.close());
  const count = 20 * MIN_PIECE_PAIRS;
  const [refs, hyps] = randomPairs(4, count);
  const with_ = (values, changes) => {
    const copy = values.slice();
    for (const [k, value] of changes) copy[k] = value;
    return copy;
  };
  const holey = hyps.slice();
  delete holey[count - 2];
  const cases = [
    ['a lone surrogate in the last piece', [with_(refs, [[count - 3, 'a \ud800 b']]), hyps]],
    ['errors in two pieces: the first wins', [with_(refs, [[count - 1, '\udc00']]), with_(hyps, [[70, 42]])]],
    ['a bad token in a token array', [refs, with_(hyps, [[count - 70, ['ok', null]]])]],
    ['a hole', [refs, holey]],
    ['an option out of range', [refs, hyps, { characters: 'bytes' }]],
    ['an unknown option', [refs, hyps, { normalise: {} }]],
    ['arrays of different lengths', [refs, hyps.slice(1)]],
    ['refs not an array', [new Set(refs), hyps]],
  ];
  for (const [label, args] of cases) {
    const expected = settleNow(() => corpusErrorRates(...args));
    assert.ok(expected.error, `${label}: the synchronous call throws`);
    assert.deepEqual(await settle(pool.corpusErrorRates(...args)), expected, label);
  }
  // options that cannot be copied to a worker reject before any is sent
  await assert.rejects(pool.corpusErrorRates(refs, hyps, { normalize: { transform: (text) => text } }), { name: 'DataCloneError' });
  assertSameResult(await pool.corpusErrorRates(refs, hyps), corpusErrorRates(refs, hyps), 'after the errors');
});

test('a worker lost in the middle of a cut-up call rejects it; close waits for the pieces', async (t) => {
  const pool = createPool({ threads: 2 });
  t.after(() => pool.close());
  const [refs, hyps] = randomPairs(5, 30 * MIN_PIECE_PAIRS);
  const expected = corpusErrorRates(refs, hyps);
  const call = pool.corpusErrorRates(refs, hyps);
  assert.notEqual(pool.slots[0].task, null);
  await pool.slots[0].worker.terminate();
  await assert.rejects(call, /^Error: pool\.corpusErrorRates: the worker thread stopped before answering/);
  assertSameResult(await pool.corpusErrorRates(refs, hyps), expected, 'after a lost worker');

  const inFlight = pool.corpusErrorRates(refs, hyps);
  const closed = pool.close();
  assertSameResult(await inFlight, expected, 'closed meanwhile');
  assert.equal(await closed, undefined);
  await assert.rejects(pool.corpusErrorRates(refs, hyps), /the pool is closed/);
});

// In a process of its own: the patches would upset the test runner.
test('a host with index setters on Array.prototype, no structuredClone and no SharedArrayBuffer gets the same results', () => {
  const script = `
    const assert = require('node:assert');
    const sorvikNative = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
    const refs = [], hyps = [];
    for (let p = 0; p < 1000; p++) { refs.push('the cat sat ' + (p % 7) + ' on'); hyps.push(p % 5 ? 'the bat sat on' : ''); }
    const options = { normalize: { lowercase: true } };
    const expected = [sorvikNative.corpusErrorRates(refs, hyps), sorvikNative.corpusErrorRates(refs, hyps, options)];
    // Node's own code stores into arrays too: the setters count the stores
    // of the package's code (the first caller that is not a built-in)
    let setterCalls = 0;
    const fromPackage = () => {
      const callers = new Error().stack.split('\\n').slice(3).filter((line) => !line.includes('(<anonymous>)'));
      if (callers[0].includes(${JSON.stringify(path.join(__dirname, '..', '..', 'lib'))})) setterCalls++;
    };
    const patched = [
      [0, { get: () => 'from getter', set() { fromPackage(); }, configurable: true }],
      [1, { value: 'read-only', writable: false, configurable: true }],
      [300, { set() { fromPackage(); }, configurable: true }],
    ];
    const pool = sorvikNative.createPool({ threads: 3 });
    pool.errorRates('warm', 'up').then(async () => {
      for (const [index, descriptor] of patched) Object.defineProperty(Array.prototype, index, descriptor);
      delete globalThis.structuredClone;
      delete globalThis.SharedArrayBuffer;
      const got = [await pool.corpusErrorRates(refs, hyps), await pool.corpusErrorRates(refs, hyps, options)];
      for (const [index] of patched) delete Array.prototype[index];
      const own = got.every((result) => result.pairs.every((pair, k) => Object.prototype.hasOwnProperty.call(result.pairs, k)));
      assert.deepStrictEqual(got, expected);
      const workers = pool.slots.length;
      await pool.close();
      console.log(JSON.stringify({ setterCalls, own, workers }));
    });
  `;
  const result = runNode(['-e', script]);
  assert.equal(result.status, 0, describe(result));
  assert.deepEqual(lastJsonLine(result), { setterCalls: 0, own: true, workers: 3 });
});
