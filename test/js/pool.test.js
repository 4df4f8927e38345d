'use strict';

// The Promise API on worker threads: the same answers as the synchronous
// functions, a main thread that stays free while the pool works, and a
// clean close.

const test = require('node:test');
const assert = require('node:assert/strict');
const { monitorEventLoopDelay, performance } = require('node:perf_hooks');

const sorvikNative = require('../..');

const { createPool } = sorvikNative;
const { Pool } = require('../../lib/pool');

// What a call gives, as a value or as the kind and message of what it threw.
function settle(fn) {
  try {
    return { value: fn() };
  } catch (error) {
    return { error: { name: error.name, message: error.message, type: error.constructor } };
  }
}

async function settleAsync(promise) {
  try {
    return { value: await promise };
  } catch (error) {
    return { error: { name: error.name, message: error.message, type: error.constructor } };
  }
}

const CALLS = [
  ['align', ['the cat sat on the mat', 'the bat sat on mat']],
  ['align', ['thank you very much', 'thankyou very much', { beamSize: 5 }]],
  ['align', ['\u{1F600} smile \u{1F600}', 'smile \u{1F601}']],
  ['align', ['', '']],
  ['align', ['a', 'b', { beamSize: 0 }]],
  ['align', [42, 'b']],
  ['align', ['word '.repeat(500), 'word']],
  ['errorRates', ['the cat sat on the mat', 'the bat sat on mat']],
  ['errorRates', ['', 'extra words']],
  ['errorRates', ['a', null]],
];

test('pool calls answer what the synchronous functions return or throw', async (t) => {
  const pool = createPool({ threads: 3 });
  t.after(() => pool.close());
  const answers = await Promise.all(CALLS.map(([name, args]) => settleAsync(pool[name](...args))));
  for (const [index, [name, args]] of CALLS.entries()) {
    assert.deepEqual(answers[index], settle(() => sorvikNative[name](...args)), `${name}(${JSON.stringify(args)})`);
  }
  assert.ok(answers.some((answer) => answer.error) && answers.some((answer) => answer.value));
  // Infinity survives the trip
  assert.equal(answers[8].value.wer.rate, Infinity);
});

test('corpusErrorRates is forwarded by name to the package function', async (t) => {
  const pool = createPool({ threads: 1 });
  t.after(() => pool.close());
  const args = [[['the cat', 'the bat'], ['a b', 'a b c']]];
  const answer = await settleAsync(pool.corpusErrorRates(...args));
  if (typeof sorvikNative.corpusErrorRates === 'function') {
    assert.deepEqual(answer, settle(() => sorvikNative.corpusErrorRates(...args)));
  } else {
    assert.equal(answer.error.type, TypeError);
    assert.equal(answer.error.message, 'the package has no function "corpusErrorRates"');
  }
});

// corpusErrorRates' results travel as numbers in a transferred buffer and
// are rebuilt on this thread: the same objects as the synchronous call
// (Infinity rates, empty texts, normalization shared by every pair), the
// usual clone where pairs carry alignments, and no packing of another
// module's function of the same name.
test('corpusErrorRates results rebuilt from transferred numbers equal the synchronous ones', async (t) => {
  const pool = createPool({ threads: 2 });
  t.after(() => pool.close());
  const refs = ['the cat sat', '', 'Hello, World', 'a b c d', '', 'x'];
  const hyps = ['the bat sat on', 'extra words', 'hello world', 'a c d e', '', ''];
  const cases = [[refs, hyps], [refs, hyps, { normalize: { lowercase: true, removePunctuation: true } }], [refs, hyps, { alignment: true }], [[], []]];
  for (const args of cases) {
    const answer = await pool.corpusErrorRates(...args);
    const expected = sorvikNative.corpusErrorRates(...args);
    assert.deepEqual(answer, expected, JSON.stringify(args));
    assert.deepEqual(Object.keys(answer), Object.keys(expected));
    if (answer.pairs.length > 0) {
      assert.deepEqual(Object.keys(answer.pairs[0]), Object.keys(expected.pairs[0]));
      assert.deepEqual(Object.keys(answer.pairs[0].wer), Object.keys(expected.pairs[0].wer));
      assert.equal(answer.pairs[0].normalization, answer.normalization);
    }
  }
  assert.equal((await pool.corpusErrorRates(refs, hyps)).pairs[1].wer.rate, Infinity);

  const other = new Pool(1, require.resolve('./fixtures/pool-other-module'));
  t.after(() => other.close());
  assert.deepEqual(await other.call('corpusErrorRates', [['a'], ['b']]), { pairs: [{ note: 'not error rates' }], args: [['a'], ['b']] });
});

test('arguments that cannot cross to a worker reject, and the pool goes on', async (t) => {
  const pool = createPool({ threads: 1 });
  t.after(() => pool.close());
  await assert.rejects(pool.align('a', 'b', { charType: () => 1 }), { name: 'DataCloneError' });
  assert.deepEqual(await pool.align('a', 'a'), sorvikNative.align('a', 'a'));
});

test('the main thread stays responsive while the pool works on a large job', async (t) => {
  // about 1800 code points a side, aligned as many times as it takes the
  // main thread at least 300 ms
  const words = (seed) => Array.from({ length: 280 }, (_, k) => ['alpha', 'beta', 'gamma', 'delta'][(k * seed) % 4]).join(' ');
  const job = [words(1), words(3)];
  let rounds = 0;
  const started = performance.now();
  while (performance.now() - started < 300 && rounds < 1000) {
    sorvikNative.align(...job);
    rounds += 1;
  }
  const blocking = performance.now() - started;

  const pool = createPool({ threads: 2 });
  t.after(() => pool.close());
  await pool.align('warm', 'up'); // a started worker, so that loading the module is not measured
  const histogram = monitorEventLoopDelay({ resolution: 5 });
  histogram.enable();
  let ticks = 0;
  const timer = setInterval(() => {
    ticks += 1;
  }, 10);
  const poolStarted = performance.now();
  const results = await Promise.all(Array.from({ length: rounds }, () => pool.align(...job)));
  const poolTime = performance.now() - poolStarted;
  clearInterval(timer);
  histogram.disable();
  const maxDelay = histogram.max / 1e6;
  t.diagnostic(
    `${rounds} alignments: ${blocking.toFixed(0)} ms blocking on the main thread; on the pool ${poolTime.toFixed(0)} ms ` +
      `with a largest event-loop delay of ${maxDelay.toFixed(1)} ms (mean ${(histogram.mean / 1e6).toFixed(1)} ms), ${ticks} timer ticks`,
  );
  assert.deepEqual(results[0], sorvikNative.align(...job));
  // The same work run here would have blocked the loop for all of `blocking`.
  assert.ok(blocking >= 300, `the job is large enough to measure (${blocking.toFixed(0)} ms)`);
  assert.ok(maxDelay < blocking / 4, `largest delay ${maxDelay.toFixed(1)} ms against ${blocking.toFixed(0)} ms blocking`);
  assert.ok(ticks >= (poolTime / 10) * 0.25, `${ticks} ticks in ${poolTime.toFixed(0)} ms`);
});

test('close lets the calls already made finish, then rejects new calls', async () => {
  const pool = createPool({ threads: 2 });
  const inFlight = [pool.align('the cat', 'the bat'), pool.errorRates('a b', 'a c'), pool.align('x y', 'x')];
  const closed = pool.close();
  assert.equal(pool.close(), closed, 'closing twice gives the same Promise');
  const [first, second, third] = await Promise.all(inFlight);
  assert.deepEqual(first, sorvikNative.align('the cat', 'the bat'));
  assert.deepEqual(second, sorvikNative.errorRates('a b', 'a c'));
  assert.deepEqual(third, sorvikNative.align('x y', 'x'));
  assert.equal(await closed, undefined);
  for (const call of [() => pool.align('a', 'b'), () => pool.errorRates('a', 'b'), () => pool.corpusErrorRates([])]) {
    await assert.rejects(call(), /the pool is closed/);
  }
  // a pool that never started a worker closes at once
  await createPool().close();
});

test('createPool checks its options', () => {
  const cases = [
    [{ threads: 0 }, RangeError, /createPool: options\.threads must be a whole number from 1 to 1024, got number 0/],
    [{ threads: 2.5 }, RangeError, /got number 2\.5/],
    [{ threads: '2' }, TypeError, /got the string "2"/],
    [{ thread: 2 }, TypeError, /createPool: unknown option "thread"/],
    [2, TypeError, /createPool: options must be an object/],
  ];
  for (const [options, type, message] of cases) {
    assert.throws(() => createPool(options), (error) => error instanceof type && message.test(error.message));
  }
  assert.ok(createPool().threads >= 1);
  assert.equal(createPool({ threads: 3 }).threads, 3);
});

test('a worker that stops in the middle of a call rejects that call, and the pool goes on', async (t) => {
  const pool = createPool({ threads: 1 });
  t.after(() => pool.close());
  const long = 'alpha beta gamma delta '.repeat(70);
  const call = pool.align(long, long.replace(/beta/g, 'bet'));
  // the pool's own worker, holding the call, stopped from outside as a hostile host might
  assert.notEqual(pool.slots[0].task, null);
  await pool.slots[0].worker.terminate();
  await assert.rejects(call, /pool\.align: the worker thread stopped before answering/);
  assert.deepEqual(await pool.errorRates('a b', 'a c'), sorvikNative.errorRates('a b', 'a c'));
});
