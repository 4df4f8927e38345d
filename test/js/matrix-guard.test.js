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

test('a matrix at the limit is returned, with and without backtrace', () => {
  const result = runNode([SMALL_HEAP, guardChild, 'at-limit']);
  assert.strictEqual(result.status, 0, describe(result));
  const report = lastJsonLine(result);
  assert.ok(report.cells > 0.95 * report.limit && report.cells <= report.limit, JSON.stringify(report));
  assert.deepStrictEqual(report.shapes, report.expectedShapes);
});

test('a matrix over the limit is refused with a RangeError before any native work', () => {
  const result = runNode([SMALL_HEAP, guardChild, 'over-limit']);
  assert.strictEqual(result.status, 0, describe(result));
  const { limit, heapLimit, cases } = lastJsonLine(result);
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
    assert.match(got.message, new RegExp(`ref length ${expected.lengths[0]}\\b`), name);
    assert.match(got.message, new RegExp(`hyp length ${expected.lengths[1]}\\b`), name);
    assert.match(got.message, new RegExp(`limit of ${limit} cells`), name);
    assert.match(got.message, new RegExp(`heap_size_limit ${heapLimit} bytes`), name);
    if ('getterRuns' in expected) assert.strictEqual(got.getterRuns, expected.getterRuns, name);
  }
  // Not refused: left to the native checks, or fitting once counted in code points.
  assert.deepStrictEqual(cases['proxy of a long array'], { type: 'Error', message: 'An array was expected' });
  assert.deepStrictEqual(cases['string wrapper object'], { type: 'Error', message: 'An array was expected' });
  assert.deepStrictEqual(cases['explicit undefined backtrace'], { type: 'TypeError', message: 'A boolean was expected' });
  assert.deepStrictEqual(cases['astral string that fits in code points'], { rows: 2, cols: cases.astralCols });
});

test('the limit follows the heap limit of the running process', () => {
  const small = lastJsonLine(runNode([SMALL_HEAP, guardChild, 'limit']));
  const large = lastJsonLine(runNode(['--max-old-space-size=400', guardChild, 'limit']));
  assert.ok(large.heapLimit > small.heapLimit);
  assert.ok(large.limit > 3 * small.limit, `${small.limit} vs ${large.limit}`);
});
