'use strict';

// Argument checks of the package's own functions. Every message names the
// function and the argument and says what was received, so that a caller
// sees at once which call and which value was wrong: a value of the wrong
// type is a TypeError, a value of the right type outside its range a
// RangeError, an option name the function does not know a TypeError.

/** A short, safe description of a received value for an error message. */
function describeValue(value) {
  if (value === null) return 'null';
  if (value === undefined) return 'undefined';
  if (Array.isArray(value)) return `an array of length ${value.length}`;
  switch (typeof value) {
    case 'string': {
      const shown = value.length > 40 ? `${value.slice(0, 40)}…` : value;
      return `the string ${JSON.stringify(shown)}`;
    }
    case 'number':
    case 'bigint':
    case 'boolean':
      return `${typeof value} ${String(value)}${typeof value === 'bigint' ? 'n' : ''}`;
    case 'symbol':
      return 'a symbol';
    case 'function':
      return 'a function';
    default:
      return 'an object';
  }
}

function typeError(fn, name, expected, value) {
  return new TypeError(`${fn}: ${name} must be ${expected}, got ${describeValue(value)}`);
}

function rangeError(fn, name, expected, value) {
  return new RangeError(`${fn}: ${name} must be ${expected}, got ${describeValue(value)}`);
}

function checkString(fn, name, value) {
  if (typeof value !== 'string') throw typeError(fn, name, 'a string', value);
  return value;
}

function checkFunction(fn, name, value) {
  if (typeof value !== 'function') throw typeError(fn, name, 'a function', value);
  return value;
}

function checkBoolean(fn, name, value) {
  if (typeof value !== 'boolean') throw typeError(fn, name, 'a boolean', value);
  return value;
}

// A lone surrogate (a UTF-16 unit of a pair without its other half). The
// module reads texts as UTF-8, in which every lone surrogate becomes U+FFFD,
// so texts that differ only in them would compare as equal; the package's
// text functions refuse them instead.
const LONE_SURROGATE = /[\ud800-\udfff]/u;

/** A string of well-formed UTF-16: a RangeError naming the first lone surrogate otherwise. */
function checkWellFormed(fn, name, value) {
  checkString(fn, name, value);
  const lone = LONE_SURROGATE.exec(value);
  if (lone !== null) {
    const unit = lone[0].charCodeAt(0).toString(16).toUpperCase();
    throw new RangeError(
      `${fn}: ${name} must be well-formed text, got a string with a lone surrogate U+${unit} at index ${lone.index}`,
    );
  }
  return value;
}

/** A whole number from min to max: a TypeError for a non-number, a RangeError otherwise. */
function checkInteger(fn, name, value, min, max) {
  const expected = `a whole number from ${min} to ${max}`;
  if (typeof value !== 'number') throw typeError(fn, name, expected, value);
  if (!Number.isInteger(value) || value < min || value > max) throw rangeError(fn, name, expected, value);
  return value;
}

/** One of a list of strings. */
function checkChoice(fn, name, value, choices) {
  const expected = `one of ${choices.map((choice) => JSON.stringify(choice)).join(', ')}`;
  if (typeof value !== 'string') throw typeError(fn, name, expected, value);
  if (!choices.includes(value)) throw rangeError(fn, name, expected, value);
  return value;
}

/**
 * The options argument: undefined (no options) or a plain object whose own
 * enumerable names are all in `known`. Returns a frozen copy holding only
 * the given names, read once, so that getters run once and later reads see
 * the same values.
 */
function checkOptions(fn, options, known, name = 'options') {
  if (options === undefined) return Object.freeze({});
  if (options === null || typeof options !== 'object' || Array.isArray(options)) {
    throw typeError(fn, name, 'an object', options);
  }
  const copy = {};
  for (const key of Object.keys(options)) {
    if (!known.includes(key)) {
      throw new TypeError(
        `${fn}: unknown option ${JSON.stringify(key)} in ${name}; the options are ${known.join(', ')}`,
      );
    }
    copy[key] = options[key];
  }
  return Object.freeze(copy);
}

module.exports = {
  describeValue,
  typeError,
  rangeError,
  checkString,
  checkWellFormed,
  checkFunction,
  checkBoolean,
  checkInteger,
  checkChoice,
  checkOptions,
};
