'use strict';

// The distance of two arrays of strings, one token per element, without
// native code reading them element by element. Each element is read once
// here; the common prefix and suffix of the two arrays are dropped by
// identity (the same string is the same token); what is left is interned in
// a Map kept from call to call (vocabularies repeat; it starts afresh once
// it holds MAX_KEPT_WORDS words), an element with lone surrogates under its
// form with U+FFFD, as native code reads it. A shorter side of at most 32 tokens left against at
// most 64 is then computed here, one 32-bit word per token
// (bit-parallel-distance.js); longer ones in native code on the ids.
// O(length) for the reading and interning, plus the distance.

const tools = require('./load-tools');
const { typeError } = require('./arguments');
const { OwnArray } = require('./own-array');
const { shortDistance, MAX_PATTERN_UNITS, MAX_TEXT_UNITS } = require('./bit-parallel-distance');

// Taken now, so that a program that later replaces built-ins changes nothing.
const nativeDistanceOfIds = tools.levenshteinDistanceOfIds;
const uncurry = (method) => Function.prototype.call.bind(method);
const MapConstructor = Map;
const mapGet = uncurry(Map.prototype.get);
const mapSet = uncurry(Map.prototype.set);
const isArray = Array.isArray;
const fromCharCode = String.fromCharCode;
const Int32ArrayConstructor = Int32Array;
const isWellFormed = typeof String.prototype.isWellFormed === 'function' ? uncurry(String.prototype.isWellFormed) : null;
const toWellFormed = typeof String.prototype.toWellFormed === 'function' ? uncurry(String.prototype.toWellFormed) : null;
const replace = uncurry(String.prototype.replace);
const LONE_SURROGATES = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

const MAX_KEPT_WORDS = 1 << 16;
// The codes of the two sides, pattern first: the pattern's distinct tokens
// numbered from 0 in order of appearance (so that native code finds their
// masks by direct lookup), a text token that is not in the pattern one code
// past them. Grown as needed.
let scratch = new Int32Array(1024);
// The pattern's code + 1 of each id, 0 for ids not in the pattern; cleared
// after each use through the pattern's ids, kept in patternIds.
let codeOfIds = new Int32Array(MAX_KEPT_WORDS + 1024);
let patternIds = new Int32Array(1024);

// Every word seen and its id, and the number of ids given.
let ids = new MapConstructor();
let idCount = 0;

/** The token as native code reads it: each lone surrogate as U+FFFD. */
function keyOf(token) {
  if (isWellFormed !== null) return isWellFormed(token) ? token : toWellFormed(token);
  return replace(token, LONE_SURROGATES, '\uFFFD');
}

/**
 * A string as it is, or a copy of an array of strings that the distance
 * reads instead of the array: each element is read once (the length before
 * each), so a getter runs once and a proxy of an array is read like the
 * array; the copy's elements are its own whatever the host's prototypes
 * hold. A TypeError names the first element that is no string.
 */
function readTokens(fn, name, value) {
  if (typeof value === 'string') return value;
  if (!isArray(value)) throw typeError(fn, name, 'a string or an array of strings', value);
  const copy = new OwnArray();
  for (let i = 0; i < value.length; i++) {
    const token = value[i];
    if (typeof token !== 'string') throw typeError(fn, `${name}[${i}]`, 'a string', token);
    copy.set(i, token);
  }
  return copy.done();
}

/** The id of `token`, a new one when it has none yet. */
function intern(token) {
  let id = mapGet(ids, token);
  if (id === undefined) {
    const key = keyOf(token);
    if (key !== token) id = mapGet(ids, key);
    if (id === undefined) {
      id = idCount++;
      mapSet(ids, key, id);
    }
    if (key !== token) mapSet(ids, token, id);
  }
  return id;
}

/** The id of `token`, or -1 when it has none. */
function idOf(token) {
  let id = mapGet(ids, token);
  if (id === undefined) {
    const key = keyOf(token);
    if (key !== token) id = mapGet(ids, key);
  }
  return id === undefined ? -1 : id;
}

/**
 * The distance of two token arrays (read by readTokens) under model 0 or 1,
 * bound + 1 for a distance above a bound of 0 or more.
 */
function tokenArrayDistance(ref, hyp, model, bound) {
  let pattern = ref;
  let text = hyp;
  if (ref.length > hyp.length) {
    pattern = hyp;
    text = ref;
  }
  let m = pattern.length;
  let n = text.length;
  let start = 0;
  while (start < m && pattern[start] === text[start]) start++;
  while (m > start && pattern[m - 1] === text[n - 1]) {
    m--;
    n--;
  }
  const rows = m - start;
  const columns = n - start;
  if (rows === 0) return bound >= 0 && columns > bound ? bound + 1 : columns;
  if (idCount > MAX_KEPT_WORDS) {
    ids = new MapConstructor();
    idCount = 0;
  }
  if (scratch.length < rows + columns) scratch = new Int32ArrayConstructor(2 * (rows + columns));
  if (patternIds.length < rows) patternIds = new Int32ArrayConstructor(2 * rows);
  if (codeOfIds.length < idCount + rows) codeOfIds = new Int32ArrayConstructor(2 * (idCount + rows));
  let codes = 0;
  for (let i = 0; i < rows; i++) {
    const id = intern(pattern[start + i]);
    patternIds[i] = id;
    if (codeOfIds[id] === 0) codeOfIds[id] = ++codes;
    scratch[i] = codeOfIds[id] - 1;
  }
  for (let j = 0; j < columns; j++) {
    const id = idOf(text[start + j]);
    scratch[rows + j] = id >= 0 && codeOfIds[id] !== 0 ? codeOfIds[id] - 1 : codes;
  }
  for (let i = 0; i < rows; i++) codeOfIds[patternIds[i]] = 0;
  if (rows > MAX_PATTERN_UNITS || columns > MAX_TEXT_UNITS) {
    return nativeDistanceOfIds(scratch, rows, columns, model, bound);
  }
  // Few enough codes to be the units of two short strings (none is a
  // surrogate): the JavaScript path of strings.
  let patternUnits = '';
  let textUnits = '';
  for (let i = 0; i < rows; i++) patternUnits += fromCharCode(scratch[i]);
  for (let j = 0; j < columns; j++) textUnits += fromCharCode(scratch[rows + j]);
  const distance = shortDistance(patternUnits, textUnits, model);
  return bound >= 0 && distance > bound ? bound + 1 : distance;
}

module.exports = { readTokens, tokenArrayDistance };
