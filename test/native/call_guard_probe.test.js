'use strict';

// Run by CTest with the path of the probe module (call_guard_probe.cpp) in
// SORVIK_CALL_GUARD_PROBE: checks in a real host that every kind of native
// failure that ends a guarded call reaches JavaScript as the right exception.

const test = require('node:test');
const assert = require('node:assert/strict');

const probe = require(process.env.SORVIK_CALL_GUARD_PROBE);

function throwsExactly(call, kind, message) {
  assert.throws(call, (error) => {
    assert.equal(Object.getPrototypeOf(error), kind.prototype, `got ${error && error.name}: ${error && error.message}`);
    assert.equal(error.message, message);
    return true;
  });
}

test('runtime errors of the code-point splitter become Errors with their message', () => {
  const cases = [
    [[0x80], 'Invalid UTF-8 sequence'],
    [[0x61, 0xf8], 'Invalid UTF-8 sequence'],
    [[0xc3], 'Truncated UTF-8 sequence'],
  ];
  for (const [bytes, message] of cases) {
    throwsExactly(() => probe.splitBytes(new Uint8Array(bytes)), Error, message);
    // The next call is unaffected.
    assert.equal(probe.splitBytes(new Uint8Array([0xc3, 0x41, 0xc0, 0x80])), 2);
  }
});

test('a type failure becomes a TypeError, a range failure a RangeError, with their message', () => {
  const cases = [
    [['type_failure', 'ids must be an Int32Array'], TypeError],
    [['range_failure', 'pair counts do not agree'], RangeError],
  ];
  for (const [args, kind] of cases) {
    throwsExactly(() => probe.fail(...args), kind, args[1]);
  }
});

test('every other native failure becomes an Error', () => {
  const cases = [
    [['runtime_error', 'Invalid op combination'], 'Invalid op combination'],
    [['bad_alloc'], 'std::bad_alloc'],
    [['napi_error'], 'made by node-addon-api'],
    [['non_standard'], 'Unknown native exception'],
  ];
  for (const [args, message] of cases) {
    throwsExactly(() => probe.fail(...args), Error, message);
  }
  assert.throws(() => probe.fail('length_error'), (error) => Object.getPrototypeOf(error) === Error.prototype);
  assert.equal(probe.fail('none'), 0);
});

test('failed Node-API calls: TypeError for expected types, Error otherwise', () => {
  assert.throws(() => probe.readBoolean(undefined), (e) => Object.getPrototypeOf(e) === TypeError.prototype && /boolean/i.test(e.message));
  assert.throws(() => probe.readArrayLength('abc'), (e) => Object.getPrototypeOf(e) === Error.prototype && /array/i.test(e.message));
  assert.equal(probe.readBoolean(true), 1);
  assert.equal(probe.readArrayLength([1, 2, 3]), 3);
});

test('a pending JavaScript exception reaches the caller unchanged', () => {
  for (const thrown of [new SyntaxError('from JavaScript'), 7, 'text', undefined]) {
    let caught = 'nothing thrown';
    try {
      probe.callBack(() => {
        throw thrown;
      });
    } catch (error) {
      caught = error;
    }
    assert.equal(caught, thrown);
  }
  assert.equal(probe.callBack(() => 5), 5);
});
