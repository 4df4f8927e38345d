'use strict';

// A pool's corpusErrorRates on a corpus large enough to be shared by
// several workers (through shared memory for a corpus of strings, in pieces
// otherwise): the very result of the synchronous call (the real corpus and
// seeded random pairs, with options), errors that name the pair by its
// index in the whole corpus, each element read once, workers lost in the
// middle, close, and a host whose prototypes and globals are changed.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const sorvikNative = require('../..');
const { MIN_PIECE_PAIRS } = require('../../lib/pool-corpus');
const { MIN_CHUNK_PAIRS, MAX_REUSED_BYTES, joinShared } = require('../../lib/pool-shared-corpus');
const { readCorpus, CORPUS_FILES } = require('../corpus/read-corpus');
const { seededRandom } = require('../inputs/seeded-random');
const { runNode, describe, lastJsonLine } = require('./fixtures/run-child');

const { createPool, corpusErrorRates } = sorvikNative;

const VOCABULARY = ['the', 'The', 'cat', 'sat,', 'on', 'mat.', 'a', 'Café', 'cafe\u0301', '𝔸𝔹', 'x', "don't", 'dont'];

// Pairs of a few words each: empty texts, runs of white space, marks
// outside the Basic Multilingual Plane, now and then a token array (never
// with `tokenArrays` false: a corpus of strings only).
function randomPairs(seed, count, tokenArrays = true) {
  const random = seededRandom(seed);
  const text = () => {
    const words = [];
    for (let k = Math.floor(random() * 8); k > 0; k--) words.push(VOCABULARY[Math.floor(random() * VOCABULARY.length)]);
    return tokenArrays && random() < 0.1 ? words : words.join(random() < 0.2 ? '  \t' : ' ');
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
    ['random strings, just enough to share', randomPairs(6, 2 * MIN_PIECE_PAIRS, false)],
    ['random strings, chunks of unequal size', randomPairs(7, 100 * MIN_CHUNK_PAIRS + 13, false)],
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
  // the 4-thread pool did share its large calls out, the corpora of strings
  // through shared memory
  assert.equal(pools[1].slots.length, 4);
  assert.ok(pools.every((pool) => pool.spare instanceof SharedArrayBuffer));
});

test('shared memory larger than the pool keeps is let go once its call is done, by the pool and its workers', async (t) => {
  const pool = createPool({ threads: 2 });
  t.after(() => pool.close());
  // 512 pairs of 40,000 units a text: more than MAX_REUSED_BYTES of texts
  const text = 'word '.repeat(8000);
  const refs = Array.from({ length: 512 }, (_, k) => `${text}${k}`);
  const hyps = Array.from({ length: 512 }, (_, k) => `${text}${k + 1}`);
  assert.ok(2 * 2 * refs.length * text.length > MAX_REUSED_BYTES);
  assertSameResult(await pool.corpusErrorRates(refs, hyps), corpusErrorRates(refs, hyps), 'a huge corpus');
  assert.equal(pool.spare, null);
  for (let k = 0; k < pool.slots.length; k++) assert.equal(pool.slots[k].memory, null, `worker ${k}`);
  // the next call sends its own memory to every worker, and that is kept
  const [smallRefs, smallHyps] = randomPairs(31, 30 * MIN_CHUNK_PAIRS, false);
  assertSameResult(await pool.corpusErrorRates(smallRefs, smallHyps), corpusErrorRates(smallRefs, smallHyps), 'a small corpus after it');
  assert.ok(pool.spare instanceof SharedArrayBuffer);
});

test('calls through shared memory, one after the other and at once, larger and smaller, each get their own result', async (t) => {
  const pool = createPool({ threads: 3 });
  t.after(() => pool.close());
  // a smaller corpus after a larger one reuses its memory, whose old texts
  // and numbers must not show through; the last corpus has texts longer
  // than a new buffer has room for at first, so that it grows while they
  // are written
  const sizes = [60 * MIN_CHUNK_PAIRS, 9 * MIN_CHUNK_PAIRS, 200 * MIN_CHUNK_PAIRS + 5, 2 * MIN_PIECE_PAIRS, 30 * MIN_CHUNK_PAIRS];
  const corpora = sizes.map((size, k) => randomPairs(20 + k, size, false));
  const long = (texts) => texts.map((text, k) => (k % 3 === 0 ? `${text} `.repeat(40) : text));
  corpora[4] = [long(corpora[4][0]), long(corpora[4][1])];
  const expected = corpora.map(([refs, hyps]) => corpusErrorRates(refs, hyps));
  for (const [k, [refs, hyps]] of corpora.entries()) {
    assertSameResult(await pool.corpusErrorRates(refs, hyps), expected[k], `alone, ${sizes[k]} pairs`);
  }
  const reused = pool.spare;
  assertSameResult(await pool.corpusErrorRates(...corpora[1]), expected[1], 'in the memory of a larger call');
  assert.equal(pool.spare, reused, 'the memory of the larger call was used again');
  // all at once, with single calls between them
  const answers = await Promise.all([
    ...corpora.map(([refs, hyps]) => pool.corpusErrorRates(refs, hyps)),
    pool.errorRates('a b c', 'a c'),
    ...corpora.map(([refs, hyps]) => pool.corpusErrorRates(refs, hyps, { normalize: { lowercase: true } })),
  ]);
  for (const [k, [refs, hyps]] of corpora.entries()) {
    assertSameResult(answers[k], expected[k], `at once, ${sizes[k]} pairs`);
    const lowercase = corpusErrorRates(refs, hyps, { normalize: { lowercase: true } });
    assertSameResult(answers[corpora.length + 1 + k], lowercase, `at once with options, ${sizes[k]} pairs`);
  }
  assert.deepEqual(answers[corpora.length], sorvikNative.errorRates('a b c', 'a c'));
});

test('each element of the arrays is read once, whichever way the corpus goes', async (t) => {
  const pool = createPool({ threads: 3 });
  t.after(() => pool.close());
  const count = 40 * MIN_CHUNK_PAIRS;
  const [refs, hyps] = randomPairs(8, count, false);
  // strings read before the one that is not a string come back out of the
  // chunks' joined texts: empty ones, and characters outside the BMP
  refs[3] = 'x \u{1F600}';
  refs[4] = '';
  refs[5] = '\u{1F600}';
  // an element whose getter counts its reads and gives the value of the row
  const counted = (values, index, value) => {
    const copy = values.slice();
    const reads = { count: 0 };
    Object.defineProperty(copy, index, {
      get() {
        reads.count += 1;
        return value;
      },
      enumerable: true,
    });
    return { copy, reads };
  };
  const cases = [
    ['a string from a getter', 'hyps', count - 20, 'a string from a getter'],
    ['a token array from a getter, after strings of many chunks', 'hyps', count - 20, ['a', 'token', 'array']],
    ['a token array in the first chunk', 'refs', 1, ['early']],
    ['a number in the last chunk', 'refs', count - 1, 7],
  ];
  for (const [label, side, index, value] of cases) {
    const sync = counted(side === 'refs' ? refs : hyps, index, value);
    const pooled = counted(side === 'refs' ? refs : hyps, index, value);
    const args = (copy) => (side === 'refs' ? [copy, hyps] : [refs, copy]);
    const expected = settleNow(() => corpusErrorRates(...args(sync.copy)));
    assert.deepEqual(await settle(pool.corpusErrorRates(...args(pooled.copy))), expected, label);
    assert.equal(pooled.reads.count, sync.reads.count, `${label}: read as often as by the synchronous call`);
    assert.equal(pooled.reads.count, 1, `${label}: read once`);
  }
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
  const [strings, stringHyps] = randomPairs(9, count, false);
  const cases = [
    ['a lone surrogate in the last piece', [with_(refs, [[count - 3, 'a \ud800 b']]), hyps]],
    ['lone surrogates of strings in two chunks: the first wins', [with_(strings, [[count - 1, '\udc00']]), with_(stringHyps, [[100, 'b\ud800']])]],
    ['halves of a pair at the end of one string and the start of the next', [with_(strings, [[30, 'a \ud83d'], [31, '\ude00']]), stringHyps]],
    ['an unknown option on a corpus of strings', [strings, stringHyps, { normalise: {} }]],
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

test('of the errors the workers of a shared call met, the one of the lowest chunk is thrown', () => {
  // which chunks fail depends on how fast each worker runs: the answers
  // come in any order, and a worker that took no chunk answers nothing
  const failed = (chunk) => ({ normalization: undefined, error: { chunk, name: 'RangeError', message: `chunk ${chunk}` } });
  const fine = { normalization: { unicode: null }, error: undefined };
  const cases = [
    [[failed(7), failed(2), fine], 'chunk 2'],
    [[fine, failed(0), failed(3)], 'chunk 0'],
    [[failed(5), { normalization: undefined, error: undefined }], 'chunk 5'],
  ];
  const rebuild = ({ name, message }) => Object.assign(new Error(message), { name });
  for (const [answers, message] of cases) {
    for (const order of [answers, answers.slice().reverse()]) {
      assert.throws(() => joinShared({ count: 0, chunks: 8 }, order, rebuild), { name: 'RangeError', message });
    }
  }
});

test('a worker lost in the middle of a shared call rejects it; close waits for the workers', async () => {
  const corpora = [
    ['in pieces', randomPairs(5, 30 * MIN_PIECE_PAIRS)],
    // large enough that a warm worker cannot have answered before it is
    // terminated: it takes chunks until none is left
    ['through shared memory', randomPairs(10, 300 * MIN_PIECE_PAIRS, false)],
  ];
  for (const [label, [refs, hyps]] of corpora) {
    const pool = createPool({ threads: 2 });
    const expected = corpusErrorRates(refs, hyps);
    // once with the workers still starting, once with them warm
    for (const warm of [false, true]) {
      const call = pool.corpusErrorRates(refs, hyps);
      assert.notEqual(pool.slots[0].task, null);
      await pool.slots[0].worker.terminate();
      await assert.rejects(call, /^Error: pool\.corpusErrorRates: the worker thread stopped before answering/, `${label}, warm ${warm}`);
      assertSameResult(await pool.corpusErrorRates(refs, hyps), expected, `${label}: after a lost worker`);
    }
    const inFlight = pool.corpusErrorRates(refs, hyps);
    const closed = pool.close();
    assertSameResult(await inFlight, expected, `${label}: closed meanwhile`);
    assert.equal(await closed, undefined);
    await assert.rejects(pool.corpusErrorRates(refs, hyps), /the pool is closed/);
  }
});

// In a process of its own: the patches would upset the test runner. Shared
// memory taken away after the package is loaded changes nothing (it took
// what it uses at load); taken away before, large calls go in pieces;
// without Atomics.waitAsync they still go through shared memory.
test('a host with index setters on Array.prototype, no structuredClone and no SharedArrayBuffer gets the same results', () => {
  const removals = [
    ['after loading', '', 'delete globalThis.structuredClone; delete globalThis.SharedArrayBuffer;', true],
    // (Node.js's own workers need it while the first one starts)
    ['before loading', "new (require('node:worker_threads').Worker)('', { eval: true }).unref(); delete globalThis.SharedArrayBuffer;", 'delete globalThis.structuredClone;', false],
    // the pairs are then rebuilt once all workers have answered
    ['Atomics.waitAsync before loading', 'delete Atomics.waitAsync;', 'delete globalThis.structuredClone;', true],
    // as under an address-space limit: large calls go in pieces
    [
      'shared memory of more than 64 kB refused',
      'globalThis.SharedArrayBuffer = class extends SharedArrayBuffer { constructor(size) { if (size > 65536) throw new RangeError("Array buffer allocation failed"); super(size); } };',
      'delete globalThis.structuredClone;',
      false,
    ],
  ];
  for (const [label, beforeLoad, afterLoad, shared] of removals) {
    const script = `
      ${beforeLoad}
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
        ${afterLoad}
        const got = [await pool.corpusErrorRates(refs, hyps), await pool.corpusErrorRates(refs, hyps, options)];
        for (const [index] of patched) delete Array.prototype[index];
        const own = got.every((result) => result.pairs.every((pair, k) => Object.prototype.hasOwnProperty.call(result.pairs, k)));
        assert.deepStrictEqual(got, expected);
        const workers = pool.slots.length;
        const shared = pool.spare !== null;
        await pool.close();
        console.log(JSON.stringify({ setterCalls, own, workers, shared }));
      });
    `;
    const result = runNode(['-e', script]);
    assert.equal(result.status, 0, `${label}: ${describe(result)}`);
    const { workers, ...seen } = lastJsonLine(result);
    assert.deepEqual(seen, { setterCalls: 0, own: true, shared }, label);
    // In pieces every thread gets its own; through shared memory a warm
    // worker may have taken every chunk before the others are started.
    if (shared) assert.ok(workers >= 1 && workers <= 3, `${label}: ${workers} workers`);
    else assert.equal(workers, 3, label);
  }
});
