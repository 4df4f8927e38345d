'use strict';

// Hostile JavaScript values: each call returns the result of the equivalent
// plain call or throws a JavaScript exception; none may crash or read out of
// bounds (the sanitized run executes this file too).

const test = require('node:test');
const assert = require('node:assert');

const sorvik = require('../..');
const { beamInput } = require('./fixtures/call-mix');

const { computeLevenshteinDistanceMatrix: levenshtein, computeSorvikDistanceMatrix: sorvikMatrix } = sorvik;

// Asserts a failed outcome: `want.error` is one class name or the list of
// those allowed; `want.message`, when given, the exact message.
function assertFailure(got, want, name) {
  const allowed = [].concat(want.error);
  assert.ok(allowed.includes(got.error), `${name}: ${JSON.stringify(got).slice(0, 200)}`);
  if (want.message) assert.strictEqual(got.message, want.message, name);
}

function outcome(fn) {
  try {
    return { value: fn() };
  } catch (error) {
    return { error: error.constructor.name, message: error.message };
  }
}

// An array whose element `index` is read through a getter running `effect`.
function withGetter(items, index, effect) {
  const array = items.slice();
  const value = array[index];
  Object.defineProperty(array, index, {
    configurable: true,
    get() {
      effect(array);
      return value;
    },
  });
  return array;
}

test('matrix arguments that change, hide or fake their elements', () => {
  const once = (fn) => {
    let done = false;
    return (array) => {
      if (!done) {
        done = true;
        fn(array);
      }
    };
  };
  // [case, arguments, plain arguments giving the same result, or an expected error]
  const cases = [
    ['getter shortens the array', () => [withGetter(['a', 'b', 'c', 'd'], 1, (a) => { a.length = 2; }), 'ab'], ['ab', 'ab']],
    ['getter lengthens the array', () => [withGetter(['a', 'b'], 0, once((a) => a.push('z'))), 'abz'], ['abz', 'abz']],
    ['getter empties the array', () => [withGetter(['a', 'b', 'c'], 0, (a) => { a.length = 0; }), 'x'], [['a'], 'x']],
    ['frozen arrays', () => [Object.freeze(['a', '<', 'b']), Object.freeze(['a', 'b']), true], ['a<b', 'ab', true]],
    ['array with extra properties', () => [Object.assign(['a', 'b'], { foo: 1, 5.5: 'x' }), 'ab'], ['ab', 'ab']],
    ['array subclass', () => [class extends Array {}.from(['a', 'b']), 'b'], ['ab', 'b']],
    ['sparse array', () => [['a', , 'b'], 'ab'], { error: 'TypeError' }], // eslint-disable-line no-sparse-arrays
    // Refused by the package entry: the matrix could never fit.
    ['sparse array of length 2^32 - 1', () => { const a = []; a.length = 2 ** 32 - 1; return [a, 'a']; }, { error: 'RangeError' }],
    ['getter throws', () => [withGetter(['a', 'b'], 1, () => { throw new SyntaxError('from getter'); }), 'a'], { error: 'SyntaxError', message: 'from getter' }],
    ['proxy of an array', () => [new Proxy(['a', 'b'], {}), 'ab'], { error: 'Error', message: 'An array was expected' }],
    ['array-like object', () => [{ length: 2, 0: 'a', 1: 'b' }, 'ab'], { error: 'Error', message: 'An array was expected' }],
    ['typed array', () => [new Uint8Array(3), 'ab'], { error: 'Error', message: 'An array was expected' }],
    ['string wrapper', () => [new String('ab'), 'ab'], { error: 'Error', message: 'An array was expected' }], // eslint-disable-line no-new-wrappers
    ['symbol element', () => [[Symbol('a')], 'a'], { error: 'TypeError', message: 'A string was expected' }],
    ['lone surrogates', () => ['\ud800x\udc00', '\ufffdx\ufffd'], ['\ufffdx\ufffd', '\ufffdx\ufffd']],
    // Calls of the module from inside its own argument reading.
    ['getter calls the module', () => [withGetter(['a', 'b'], 0, () => sorvikMatrix(['x', 'y'], 'yx', true)), 'ab'], ['ab', 'ab']],
    ['getter calls the module, which fails', () => [withGetter(['a'], 0, () => levenshtein([1], 'a')), 'a'], { error: 'TypeError', message: 'A string was expected' }],
  ];
  for (const fn of [levenshtein, sorvikMatrix]) {
    for (const [name, makeArgs, expected] of cases) {
      const got = outcome(() => fn(...makeArgs()));
      if (Array.isArray(expected)) {
        assert.deepStrictEqual(got, { value: fn(...expected) }, `${fn.name}: ${name}`);
      } else {
        assertFailure(got, expected, `${fn.name}: ${name}`);
      }
    }
  }
});

test('beam-search inputs that are proxies, frozen, sparse or changed while read', () => {
  const plain = () => beamInput('<ab><c>', '<ab><x>');
  const expected = sorvik.sorvikBeamSearch(plain());
  assert.ok(expected.length > 0);

  const reads = [];
  const logging = new Proxy(plain(), {
    get(target, key, receiver) {
      reads.push(key);
      return Reflect.get(target, key, receiver);
    },
  });
  assert.deepStrictEqual(sorvik.sorvikBeamSearch(logging), expected);
  assert.deepStrictEqual(reads, [
    'ref', 'hyp', 'refMaxIndex', 'hypMaxIndex', 'refCharTypes', 'hypCharTypes',
    'refIndexMap', 'hypIndexMap', 'backtraceNodeSet', 'unambiguousMatches',
  ]);

  const frozen = plain();
  for (const value of Object.values(frozen)) if (typeof value === 'object') Object.freeze(value);
  assert.deepStrictEqual(sorvik.sorvikBeamSearch(Object.freeze(frozen)), expected);

  const withInput = (change) => () => sorvik.sorvikBeamSearch(Object.assign(plain(), change(plain())));
  const cases = [
    ['pair set as a Set', withInput((p) => ({ backtraceNodeSet: new Set(p.backtraceNodeSet) })), { value: expected }],
    ['pair set as a generator', withInput((p) => ({ backtraceNodeSet: (function* () { yield* p.backtraceNodeSet; })() })), { value: expected }],
    ['non-integer numbers are truncated', withInput((p) => ({ refMaxIndex: p.refMaxIndex + 0.75, refIndexMap: p.refIndexMap.map((v) => v + 0.5) })), { value: expected }],
    ['index beyond 32 bits wraps', withInput((p) => ({ hypMaxIndex: p.hypMaxIndex + 2 ** 32 })), { value: expected }],
    ['char types shortened by a getter', withInput((p) => ({ refCharTypes: withGetter(p.refCharTypes, 0, (a) => { a.length = 1; }) })), { error: 'Error' }],
    ['index map lengthened by a getter', withInput((p) => ({ refIndexMap: withGetter(p.refIndexMap, 0, (a) => { if (a.length < 50) a.push(-1); }) })), { value: expected }],
    ['sparse char types', withInput((p) => ({ hypCharTypes: Object.assign([], { length: p.hypCharTypes.length }) })), { error: 'TypeError' }],
    ['sparse pair list', withInput(() => ({ backtraceNodeSet: [[0, 0], , [1, 1]] })), { error: 'TypeError' }], // eslint-disable-line no-sparse-arrays
    // Room for the whole length is reserved first: an Error when it cannot be
    // had, else the hole at index 0 is no number.
    ['int array of length 2^32 - 1', withInput(() => { const a = []; a.length = 2 ** 32 - 1; return { hypIndexMap: a }; }), { error: ['Error', 'TypeError'] }],
    ['pair of strings', withInput(() => ({ unambiguousMatches: [['0', '1']] })), { error: 'TypeError' }],
    ['proxy as the pair list', withInput((p) => ({ backtraceNodeSet: new Proxy(p.backtraceNodeSet, {}) })), { value: expected }],
    ['a getter runs a beam search of its own', withInput((p) => ({ hypIndexMap: withGetter(p.hypIndexMap, 0, () => sorvik.sorvikBeamSearch(plain(), 2)) })), { value: expected }],
    ['a getter replaces a later property', () => {
      const input = plain();
      const hyp = input.hyp;
      Object.defineProperty(input, 'ref', { get() { input.hypMaxIndex = 99; return '<ab><c>'; } });
      input.hyp = hyp;
      return sorvik.sorvikBeamSearch(input);
    }, { error: 'Error', message: 'Hyp length mismatch: expected hyp_max_idx = hyp.size() - 1' }],
  ];
  for (const [name, call, want] of cases) {
    const got = outcome(call);
    if ('value' in want) assert.deepStrictEqual(got, want, name);
    else assertFailure(got, want, name);
  }
});

test('Array.from replaced on the global object is used, whatever it is', (t) => {
  const original = Array.from;
  t.after(() => {
    Array.from = original;
  });
  const input = beamInput('<ab>', '<ab>');
  const expected = sorvik.sorvikBeamSearch(input);
  const cases = [
    ['a function giving the same pairs', (v) => original(v), { value: expected }],
    ['a function that throws', () => { throw new EvalError('no from'); }, { error: 'EvalError', message: 'no from' }],
    ['no function', 42, { error: 'Error' }],
    ['a function giving no array', () => ({ length: 1, 0: [0, 0] }), { error: 'Error', message: 'An array was expected' }],
    // The hole at index 0 is no pair; nothing sized by the length is filled first.
    ['a function giving a sparse array of length 2^32 - 1', () => { const a = []; a.length = 2 ** 32 - 1; return a; }, { error: 'TypeError', message: 'Cannot convert undefined or null to object' }],
    ['a function that puts Array.from back', (v) => { Array.from = original; return original(v); }, { value: expected }],
  ];
  for (const [name, replacement, want] of cases) {
    Array.from = replacement;
    const got = outcome(() => sorvik.sorvikBeamSearch(input));
    Array.from = original;
    if ('value' in want) assert.deepStrictEqual(got, want, name);
    else assertFailure(got, want, name);
  }
});

test('huge and non-integer beam sizes are read as 32-bit integers', () => {
  const input = beamInput('<abc><de>', '<abd><de>');
  const at = (size) => outcome(() => sorvik.sorvikBeamSearch(input, size));
  const same = [
    ['2^31 - 1', 2 ** 31 - 1, 100],
    ['2^32 + 3 wraps to 3', 2 ** 32 + 3, 3],
    ['2.9 truncates to 2', 2.9, 2],
    ['Infinity is 0', Infinity, 0],
    ['NaN is 0', NaN, 0],
    ['-0.5 truncates to 0', -0.5, 0],
    ['1e300 keeps its low 32 bits, 0', 1e300, 0],
  ];
  for (const [name, size, equivalent] of same) {
    assert.deepStrictEqual(at(size), at(equivalent), name);
  }
  assert.deepStrictEqual(at(0), { value: [] });
  for (const size of [2 ** 31, -1, -(2 ** 31)]) {
    assert.strictEqual(at(size).error, 'Error', `beam size ${size}`);
  }
  for (const size of [undefined, null, '5', true, 5n, {}]) {
    assert.strictEqual(at(size).error, 'TypeError', `beam size ${String(size)}`);
  }
});
