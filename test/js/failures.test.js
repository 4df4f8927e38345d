'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const native = require('../..');
const { MATRIX_FAILURES } = require('./fixtures/matrix-failures');

const FUNCTIONS = [
  ['computeLevenshteinDistanceMatrix', native.computeLevenshteinDistanceMatrix],
  ['computeSorvikDistanceMatrix', native.computeSorvikDistanceMatrix],
];

// Asserts that `call` throws an error of exactly `kind` (Error is not a
// TypeError here) whose host message matches `message`.
function throwsKind(call, kind, message, label = '') {
  assert.throws(call, (error) => {
    assert.equal(
      Object.getPrototypeOf(error),
      kind.prototype,
      `${label}: got ${error && error.name}: ${error && error.message}`,
    );
    assert.match(error.message, message);
    return true;
  });
}

function arrayWithGetter(get, length = 1) {
  const array = new Array(length).fill('a');
  Object.defineProperty(array, 0, { get, enumerable: true });
  return array;
}

// Values that are neither a string nor an array: a plain Error from the
// host's expected-array check.
const NOT_ARRAYS = [
  ['undefined', undefined],
  ['null', null],
  ['a number', 3],
  ['a boolean', true],
  ['a plain object', { 0: 'a' }],
  ['a string wrapper', new String('ab')], // eslint-disable-line no-new-wrappers
  ['an array-like', { length: 1, 0: 'a' }],
  ['a typed array', new Uint8Array([97])],
  ['a function', () => 'a'],
];

// Arrays with an element that is no string: a TypeError.
const BAD_ELEMENTS = [
  ['a number element', ['a', 1]],
  ['a null element', [null]],
  ['an undefined element', ['a', undefined]],
  ['a string wrapper element', [new String('a')]], // eslint-disable-line no-new-wrappers
  ['the hole of a sparse array', ['a', , 'b']], // eslint-disable-line no-sparse-arrays
  ['a trailing hole', new Array(2).fill('a', 0, 1)],
];

for (const [name, fn] of FUNCTIONS) {
  test(`${name}: failure table`, async (t) => {
    await t.test('ref or hyp that is no array -> Error', () => {
      for (const [label, value] of NOT_ARRAYS) {
        throwsKind(() => fn(value, 'ab'), Error, /array/i, label);
        throwsKind(() => fn('ab', value), Error, /array/i, label);
        throwsKind(() => fn(value, 'ab', true), Error, /array/i, label);
      }
    });

    await t.test('element that is no string -> TypeError', () => {
      for (const [label, value] of BAD_ELEMENTS) {
        throwsKind(() => fn(value, ['a']), TypeError, /string/i, label);
        throwsKind(() => fn(['a'], value, true), TypeError, /string/i, label);
      }
    });

    await t.test('a throwing element getter passes its own exception through', () => {
      const thrownValues = [new RangeError('from getter'), 42, 'plain text', null, { custom: true }];
      for (const thrown of thrownValues) {
        const getter = () => {
          throw thrown;
        };
        for (const call of [() => fn(arrayWithGetter(getter), 'a'), () => fn('a', arrayWithGetter(getter), true)]) {
          let caught = 'nothing thrown';
          try {
            call();
          } catch (error) {
            caught = error;
          }
          assert.equal(caught, thrown);
        }
      }
    });

    await t.test('backtrace that is no boolean -> TypeError', () => {
      for (const value of [undefined, null, 0, 1, '', 'x', 'true', {}, [], new Boolean(true)]) { // eslint-disable-line no-new-wrappers
        throwsKind(() => fn('ab', 'a', value), TypeError, /boolean/i);
      }
    });

    await t.test('exact classes and host messages, in element and argument order', () => {
      for (const [row, makeArgs, kind, message] of MATRIX_FAILURES) {
        assert.throws(() => fn(...makeArgs()), (e) => e.constructor === kind && e.message === message, row);
      }
      const shortening = ['a', 'b', 'c'];
      Object.defineProperty(shortening, 0, {
        get() {
          shortening.length = 2;
          return 'a';
        },
      });
      assert.deepEqual(fn(shortening, 'ab'), fn(['a', 'b'], 'ab'));
    });

    await t.test('no arguments -> Error from ref, not TypeError', () => {
      throwsKind(() => fn(), Error, /array/i);
      throwsKind(() => fn('ab'), Error, /array/i);
    });
  });

  test(`${name}: arguments are read ref, hyp, then backtrace`, async (t) => {
    await t.test('ref fails before backtrace, hyp fails before backtrace', () => {
      throwsKind(() => fn(null, 'a', 'not a boolean'), Error, /array/i);
      throwsKind(() => fn('a', null, 'not a boolean'), Error, /array/i);
      throwsKind(() => fn([1], 'a', 'not a boolean'), TypeError, /string/i);
      throwsKind(() => fn('a', [1], 'not a boolean'), TypeError, /string/i);
    });

    await t.test('ref fails before hyp', () => {
      const refError = new Error('ref');
      const hypError = new Error('hyp');
      const failing = (error) => arrayWithGetter(() => {
        throw error;
      });
      assert.throws(() => fn(failing(refError), failing(hypError)), (error) => error === refError);
      throwsKind(() => fn(null, failing(hypError)), Error, /array/i);
    });

    await t.test('elements are read in order, ref before hyp', () => {
      const reads = [];
      const logged = (label, values) => {
        const array = [];
        values.forEach((value, index) => {
          Object.defineProperty(array, index, {
            get() {
              reads.push(`${label}${index}`);
              return value;
            },
            enumerable: true,
          });
        });
        return array;
      };
      const result = fn(logged('ref', ['a', 'b']), logged('hyp', ['b']), true);
      assert.deepEqual(reads, ['ref0', 'ref1', 'hyp0']);
      assert.deepEqual(result.scoreMatrix, fn(['a', 'b'], ['b']));
    });

    await t.test('the length is read again before every element', () => {
      const shrinking = ['a', 'b', 'c'];
      Object.defineProperty(shrinking, 0, {
        get() {
          shrinking.length = 1;
          return 'x';
        },
        configurable: true,
      });
      const growing = ['a'];
      Object.defineProperty(growing, 0, {
        get() {
          growing[1] = 'y';
          return 'x';
        },
      });
      assert.deepEqual(fn(shrinking, ''), [[0, 1]]);
      assert.deepEqual(fn(growing, ''), [[0, 1, 2]]);
    });

    await t.test('backtrace is read only from a third argument; later ones are ignored', () => {
      const plain = fn('ab', 'a');
      assert.ok(Array.isArray(plain));
      assert.deepEqual(fn('ab', 'a', false), plain);
      assert.deepEqual(fn('ab', 'a', false, 'ignored', {}), plain);
      assert.deepEqual(fn('ab', 'a', true, undefined).scoreMatrix, plain);
      assert.deepEqual(fn('ab', 'a', true, null, 1), fn('ab', 'a', true));
    });
  });

  test(`${name}: a failed call leaves nothing behind`, () => {
    const expected = fn('a<b', 'ab', true);
    const failing = [
      () => fn(),
      () => fn(['a', 1], 'b'),
      () => fn('a', 'b', undefined),
      () => fn(arrayWithGetter(() => {
        throw new Error('getter');
      }), 'b'),
    ];
    for (const call of failing) {
      assert.throws(call);
      assert.deepEqual(fn('a<b', 'ab', true), expected);
      assert.deepEqual(fn('abc', ''), [[0, 1, 2, 3]]);
    }
  });
}
