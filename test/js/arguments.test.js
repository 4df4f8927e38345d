'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { checkOptions, checkInteger, checkString, checkChoice, describeValue } = require('../../lib/arguments');

test('argument checks name the function and the argument and say what was received', () => {
  const cases = [
    [() => checkString('align', 'ref', undefined), TypeError, 'align: ref must be a string, got undefined'],
    [() => checkString('align', 'hyp', 5), TypeError, 'align: hyp must be a string, got number 5'],
    [
      () => checkInteger('align', 'options.beamSize', '5', 1, 10),
      TypeError,
      'align: options.beamSize must be a whole number from 1 to 10, got the string "5"',
    ],
    [
      () => checkInteger('align', 'options.beamSize', 2.5, 1, 10),
      RangeError,
      'align: options.beamSize must be a whole number from 1 to 10, got number 2.5',
    ],
    [
      () => checkChoice('f', 'options.model', 'x', ['a', 'b']),
      RangeError,
      'f: options.model must be one of "a", "b", got the string "x"',
    ],
    [() => checkOptions('align', [], ['beamSize']), TypeError, 'align: options must be an object, got an array of length 0'],
    [
      () => checkOptions('align', { beamsize: 5 }, ['beamSize', 'charType']),
      TypeError,
      'align: unknown option "beamsize" in options; the options are beamSize, charType',
    ],
  ];
  for (const [call, type, message] of cases) {
    assert.throws(call, (error) => error instanceof type && error.message === message);
  }
});

test('checked options are read once into a frozen copy', () => {
  let reads = 0;
  const options = {
    get beamSize() {
      reads += 1;
      return reads;
    },
  };
  const copy = checkOptions('align', options, ['beamSize']);
  assert.strictEqual(copy.beamSize, 1);
  assert.strictEqual(copy.beamSize, 1);
  assert.ok(Object.isFrozen(copy));
  assert.deepStrictEqual(checkOptions('align', undefined, ['beamSize']), {});
  assert.strictEqual(describeValue('x'.repeat(50)), `the string "${'x'.repeat(40)}…"`);
});
