'use strict';

// The edit distance alone, without a matrix, in native code: one pair, or
// many pairs in one call. Linear memory; time about length × length / 64,
// less with a bound. The wrapper checks the arguments, computes a single
// pair of short strings itself (bit-parallel-distance.js: cheaper than the
// native call), reads two arrays of strings itself (word-distance.js), and,
// for many pairs of strings, joins them into one text so that the native
// side reads one string instead of two per pair.

const tools = require('./load-tools');
const { checkChoice, checkInteger, checkOptions, rangeError, typeError } = require('./arguments');
const { shortDistance } = require('./bit-parallel-distance');
const { readTokens, tokenArrayDistance } = require('./word-distance');

// Taken now, so that a program that later replaces built-ins changes nothing.
const nativeDistance = tools.levenshteinDistance;
const nativeDistances = tools.levenshteinDistances;
const isArray = Array.isArray;
const Int32ArrayConstructor = Int32Array;

const MODELS = ['levenshtein', 'sorvik'];
const OPTION_NAMES = ['model', 'maxDistance'];
// The largest bound: the result for a distance above it, bound + 1, is still
// a 32-bit integer.
const MAX_BOUND = 2147483646;
// Units of text, and pairs, given to one native call of
// levenshteinDistances: small enough that the native side's buffers are
// reused from call to call instead of mapped afresh, large enough that the
// call itself costs little per pair.
const CHUNK_UNITS = 1 << 15;
const CHUNK_PAIRS = 2048;

/** The options as [model code, bound or -1]. */
function readOptions(fn, options) {
  const checked = checkOptions(fn, options, OPTION_NAMES);
  const model = checked.model === undefined ? 0 : MODELS.indexOf(checkChoice(fn, 'options.model', checked.model, MODELS));
  const bound =
    checked.maxDistance === undefined ? -1 : checkInteger(fn, 'options.maxDistance', checked.maxDistance, 0, MAX_BOUND);
  return [model, bound];
}

// The options already read, for tokenArrayDistance within levenshteinDistances.
const readAlready = (fn, read) => read;

/**
 * The edit distance of ref and hyp: strings (one token per code point) or
 * arrays of strings (one token per element). options.model 'levenshtein'
 * (every edit 1, the default) or 'sorvik' (insertion and deletion 1,
 * substitution 2, or 3 with a delimiter); options.maxDistance a bound above
 * which maxDistance + 1 is returned.
 */
function levenshteinDistance(ref, hyp, options) {
  if (options === undefined && typeof ref === 'string' && typeof hyp === 'string') {
    const distance = shortDistance(ref, hyp, 0);
    return distance >= 0 ? distance : nativeDistance(ref, hyp);
  }
  return checkedDistance(ref, hyp, options);
}

// levenshteinDistance past its fast path, kept apart so that the fast path
// stays small enough for the compiler to inline shortDistance into it.
function checkedDistance(ref, hyp, options) {
  const fn = 'levenshteinDistance';
  // Two arrays of strings go to word-distance.js, a string with anything
  // to native code.
  if (isArray(ref) && isArray(hyp)) return tokenArrayDistance(fn, 'ref', ref, 'hyp', hyp, options, readOptions);
  const refTokens = readTokens(fn, 'ref', ref);
  const hypTokens = readTokens(fn, 'hyp', hyp);
  const [model, bound] = readOptions(fn, options);
  if (typeof refTokens === 'string' && typeof hypTokens === 'string') {
    const distance = shortDistance(refTokens, hypTokens, model);
    if (distance >= 0) return bound >= 0 && distance > bound ? bound + 1 : distance;
  }
  return nativeDistance(refTokens, hypTokens, model, bound);
}

/**
 * The distances of refs[p] against hyps[p] for every p, as an Int32Array;
 * each element is a string or an array of strings, the options as for
 * levenshteinDistance.
 */
function levenshteinDistances(refs, hyps, options) {
  const fn = 'levenshteinDistances';
  if (!isArray(refs)) throw typeError(fn, 'refs', 'an array', refs);
  if (!isArray(hyps)) throw typeError(fn, 'hyps', 'an array', hyps);
  const count = refs.length;
  if (hyps.length !== count) {
    throw rangeError(fn, 'hyps', `an array of the same length as refs (${count})`, hyps);
  }
  const [model, bound] = readOptions(fn, options);
  const out = new Int32ArrayConstructor(count);
  if (count === 0) return out;
  // Pairs of strings from `start` on are gathered into one text, each
  // pair's ref then its hyp, every string's end counted from the start of
  // the text: ends[2k] for refs[start + k], ends[2k + 1] for hyps[start + k].
  const ends = new Int32ArrayConstructor(2 * (count < CHUNK_PAIRS ? count : CHUNK_PAIRS));
  let start = 0;
  let text = '';
  const flush = (end) => {
    if (end > start) {
      nativeDistances(out, start, end, text, ends, model, bound);
    }
    start = end;
    text = '';
  };
  for (let p = 0; p < count; p++) {
    const ref = refs[p];
    const hyp = hyps[p];
    if (typeof ref !== 'string' || typeof hyp !== 'string') {
      // A pair of token arrays is read element by element anyway: one call of its own.
      flush(p);
      out[p] =
        isArray(ref) && isArray(hyp)
          ? tokenArrayDistance(fn, `refs[${p}]`, ref, `hyps[${p}]`, hyp, [model, bound], readAlready)
          : nativeDistance(readTokens(fn, `refs[${p}]`, ref), readTokens(fn, `hyps[${p}]`, hyp), model, bound);
      start = p + 1;
      continue;
    }
    if (p - start >= CHUNK_PAIRS || text.length + ref.length + hyp.length > CHUNK_UNITS) {
      flush(p);
    }
    const k = 2 * (p - start);
    text += ref;
    ends[k] = text.length;
    text += hyp;
    ends[k + 1] = text.length;
  }
  flush(count);
  return out;
}

module.exports = { levenshteinDistance, levenshteinDistances };
