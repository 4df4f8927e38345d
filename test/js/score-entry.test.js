'use strict';

// The tools binary's scoring entry points called directly: every wrong
// argument is a thrown exception, never a crash or a partial result, and the
// functions work in worker threads.

const test = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');

const tools = require('../../lib/load-tools');

test('scoreTexts and scoreTokenIds refuse wrong arguments', () => {
  const counts = new Float64Array(12);
  const ids = new Int32Array([1, 2]);
  const cases = [
    [() => tools.scoreTexts(1, 'a', counts, false), TypeError],
    [() => tools.scoreTexts('a', undefined, counts, false), TypeError],
    [() => tools.scoreTexts('a', 'b', new Float64Array(11), false), /counts must be a Float64Array of 12 elements/],
    [() => tools.scoreTexts('a', 'b', new Int32Array(12), false), /counts must be a Float64Array/],
    [() => tools.scoreTexts('a', 'b', counts, 1), /alignment must be a boolean/],
    [() => tools.scoreTokenIds([1], ids, ids, ids, counts, false), /refWords must be an Int32Array/],
    [() => tools.scoreTokenIds(ids, ids, ids, new Uint32Array(2), counts, false), /hypCharacters must be an Int32Array/],
    [() => tools.scoreTokenIds(ids, ids, ids, ids, counts), /alignment must be a boolean/],
  ];
  for (const [call, expected] of cases) {
    counts.fill(-1);
    assert.throws(call, expected);
    assert.deepEqual(Array.from(counts), new Array(12).fill(-1), 'no counts written');
  }
});

test('scoreTokenIds reads views of a larger buffer at their offset', () => {
  const counts = new Float64Array(12);
  const buffer = new Int32Array([9, 1, 2, 3, 9]);
  const ref = buffer.subarray(1, 4);
  const hyp = new Int32Array([1, 3]);
  assert.equal(tools.scoreTokenIds(ref, hyp, ref, hyp, counts, false), undefined);
  assert.deepEqual(Array.from(counts), [2, 0, 1, 0, 3, 2, 2, 0, 1, 0, 3, 2]);
  assert.deepEqual(Array.from(tools.scoreTokenIds(ref, hyp, ref, hyp, counts, true)), [0, 2, 0]);
});

test('errorRates runs in worker threads', async () => {
  const source = `
    const { parentPort } = require('node:worker_threads');
    const { errorRates, corpusErrorRates } = require(${JSON.stringify(require.resolve('../..'))});
    const one = errorRates('the cat sat', 'the bat sat', { alignment: true });
    const corpus = corpusErrorRates(['a b', 'c'], ['a', 'c d']);
    parentPort.postMessage([one.wer.substitutions, one.alignment.length, corpus.wer.rate]);
  `;
  const results = await Promise.all(
    [0, 1, 2].map(
      () =>
        new Promise((resolve, reject) => {
          const worker = new Worker(source, { eval: true });
          worker.once('message', resolve);
          worker.once('error', reject);
        }),
    ),
  );
  for (const result of results) assert.deepEqual(result, [1, 3, 2 / 3]);
});
