'use strict';

// The normalisation of texts before scoring, off by default: Unicode
// normalisation, lower case, removal of punctuation, then the caller's own
// transform, in that order. Reading the options once gives a function of one
// text and the record of what it applies; each use is one pass per step.

const { checkOptions, checkBoolean, checkChoice, checkFunction, describeValue } = require('./arguments');

const NORMALIZE_OPTIONS = ['unicode', 'lowercase', 'removePunctuation', 'transform'];
const PUNCTUATION = /\p{P}/gu;
// Lone surrogates, which reach native code as U+FFFD: replacing them first
// keeps words and characters equal to what the distance functions compare.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;
const LONE_SURROGATES = new RegExp(LONE_SURROGATE.source, 'g');

const hasWellFormed = typeof String.prototype.isWellFormed === 'function';

/** The text with each lone surrogate replaced by U+FFFD. */
function wellFormed(text) {
  if (hasWellFormed ? text.isWellFormed() : !LONE_SURROGATE.test(text)) return text;
  return text.replace(LONE_SURROGATES, '\uFFFD');
}

/**
 * Reads options.normalize of function `fn`.
 * @returns {{ applied: { unicode: string | null, lowercase: boolean, removePunctuation: boolean, transform: boolean },
 *   normalize: ((text: string) => string) | null }} `normalize` is null when nothing is applied
 */
function readNormalization(fn, value) {
  const options = checkOptions(fn, value, NORMALIZE_OPTIONS, 'options.normalize');
  const unicode = options.unicode === undefined ? null : checkChoice(fn, 'options.normalize.unicode', options.unicode, ['NFC', 'NFKC']);
  const lowercase = options.lowercase === undefined ? false : checkBoolean(fn, 'options.normalize.lowercase', options.lowercase);
  const removePunctuation =
    options.removePunctuation === undefined
      ? false
      : checkBoolean(fn, 'options.normalize.removePunctuation', options.removePunctuation);
  const transform =
    options.transform === undefined ? null : checkFunction(fn, 'options.normalize.transform', options.transform);
  const applied = Object.freeze({ unicode, lowercase, removePunctuation, transform: transform !== null });
  if (unicode === null && !lowercase && !removePunctuation && transform === null) return { applied, normalize: null };
  const normalize = (text) => {
    let result = text;
    if (unicode !== null) result = result.normalize(unicode);
    if (lowercase) result = result.toLowerCase();
    if (removePunctuation) result = result.replace(PUNCTUATION, '');
    if (transform !== null) {
      result = transform(result);
      if (typeof result !== 'string') {
        throw new TypeError(`${fn}: options.normalize.transform must return a string, got ${describeValue(result)}`);
      }
      result = wellFormed(result);
    }
    return result;
  };
  return { applied, normalize };
}

module.exports = { readNormalization, wellFormed };
