'use strict';

// The distance of two arrays of strings, one token per element, without
// native code reading them element by element. Each element is read once
// into an array the module holds (no copy is made for the call); the common
// prefix and suffix of the two arrays are dropped by identity (the same
// string is the same token). What is left of a shorter side of at most 16
// tokens against at most 64 is compared word by word here, when every
// token left is well-formed UTF-16 (so that equal strings are exactly the
// equal tokens): each distinct string gets a small code, and the codes are
// the units of two short strings for the strings' path
// (bit-parallel-distance.js). Longer ones are given small codes, the
// pattern's distinct tokens numbered from 0, and computed in native code:
// a text token is first compared with the pattern's tokens on the diagonal
// of the last one found, then looked up in a hash table of the pattern's
// tokens built for the call (a hash of the length and three units, when
// every token is well-formed and no slot is far), or else in a Map kept
// from call to call (vocabularies repeat; it starts afresh once it holds
// MAX_KEPT_WORDS words), an element with lone surrogates under its form
// with U+FFFD, as native code reads it. O(length) for the reading and
// coding, plus the distance.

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
const setPrototypeOf = Object.setPrototypeOf;
const ArrayPrototype = Array.prototype;
const Int32ArrayConstructor = Int32Array;
const imul = Math.imul;
const fromCharCode = String.fromCharCode;
const charCodeAt = uncurry(String.prototype.charCodeAt);
const isWellFormed = typeof String.prototype.isWellFormed === 'function' ? uncurry(String.prototype.isWellFormed) : null;
const toWellFormed = typeof String.prototype.toWellFormed === 'function' ? uncurry(String.prototype.toWellFormed) : null;
const replace = uncurry(String.prototype.replace);
const test = uncurry(RegExp.prototype.test);
const LONE_SURROGATES = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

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

// The elements of the two arrays of the call under way, in arrays whose
// every index up to their length is an own element (undefined when free),
// so that storing a token meets no setter of the host's prototypes. A call
// made while they are read (from a getter or a proxy's trap) reads into
// arrays of its own, so that it leaves them as they are. Once a call has
// held more than KEPT_TOKENS tokens they are cut back to that many, so that
// the module keeps few strings of the caller's alive.
const KEPT_TOKENS = 4096;
const held = { ref: [], hyp: [], busy: false };

/** Makes `array` `size` elements long, the new ones undefined, without the host's prototypes. */
function grow(array, size) {
  setPrototypeOf(array, null);
  for (let k = array.length; k < size; k++) array[k] = undefined;
  setPrototypeOf(array, ArrayPrototype);
}

/** Cuts a held array back to KEPT_TOKENS elements, all undefined. */
function release(array) {
  if (array.length <= KEPT_TOKENS) return;
  array.length = KEPT_TOKENS;
  for (let k = 0; k < KEPT_TOKENS; k++) array[k] = undefined;
}

/** The token as native code reads it: each lone surrogate as U+FFFD. */
function keyOf(token) {
  if (isWellFormed !== null) return isWellFormed(token) ? token : toWellFormed(token);
  return replace(token, LONE_SURROGATES, '\uFFFD');
}

function wellFormed(token) {
  return isWellFormed !== null ? isWellFormed(token) : !test(LONE_SURROGATE, token);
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

/**
 * The elements of an array of strings stored into `into` from index 0, each
 * read once (the length before each), as readTokens reads them; their count.
 */
function readInto(fn, name, value, into) {
  let count = 0;
  for (; count < value.length; count++) {
    const token = value[count];
    if (typeof token !== 'string') throw typeError(fn, `${name}[${count}]`, 'a string', token);
    if (count === into.length) grow(into, 2 * count + 64);
    into[count] = token;
  }
  return count;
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

function bounded(distance, bound) {
  return bound >= 0 && distance > bound ? bound + 1 : distance;
}

function allWellFormed(tokens, start, end) {
  for (let k = start; k < end; k++) {
    if (!wellFormed(tokens[k])) return false;
  }
  return true;
}

// The pattern's positions by a hash of their tokens, 1 + the position of
// the first token of each distinct string, 0 for a free slot; a string's
// slot is found in at most MAX_PROBES steps or the table is given up.
let slots = new Int32Array(256);
let slotMask = 0;
const MAX_PROBES = 8;

/** A hash of a string's length and three of its units. */
function hashOf(token) {
  const length = token.length;
  if (length === 0) return 0;
  let h = imul(length, 0x9e3779b1) ^ charCodeAt(token, 0);
  h = imul(h ^ (h >>> 15), 0x85ebca6b) ^ charCodeAt(token, length - 1);
  h = imul(h ^ (h >>> 13), 0xc2b2ae35) ^ charCodeAt(token, length >> 1);
  return imul(h ^ (h >>> 16), 0x27d4eb2f) >>> 8;
}

/**
 * The code of a text token that is well-formed UTF-16 from the hash table
 * of the pattern's tokens (codes when it is none of them), or -1 when it is
 * not well-formed or its slot is too far.
 */
function hashedCode(pattern, start, token, codes) {
  if (!wellFormed(token)) return -1;
  let slot = hashOf(token) & slotMask;
  for (let probes = 0; probes < MAX_PROBES; probes++) {
    const at = slots[slot];
    if (at === 0) return codes;
    if (pattern[start + at - 1] === token) return scratch[at - 1];
    slot = (slot + 1) & slotMask;
  }
  return -1;
}

/**
 * Codes the pattern's tokens start..start + rows into scratch through the
 * hash table, when all of them are well-formed (equal strings are then
 * exactly the equal tokens); their number of codes, or -1 when a token is
 * not well-formed or too many share slots.
 */
function hashedPattern(pattern, start, rows) {
  let size = 64;
  while (size < 4 * rows) size *= 2;
  if (slots.length < size) slots = new Int32ArrayConstructor(size);
  for (let k = 0; k < size; k++) slots[k] = 0;
  slotMask = size - 1;
  let codes = 0;
  for (let i = 0; i < rows; i++) {
    const token = pattern[start + i];
    if (!wellFormed(token)) return -1;
    let slot = hashOf(token) & slotMask;
    let probes = 0;
    for (;;) {
      const at = slots[slot];
      if (at === 0) {
        slots[slot] = i + 1;
        scratch[i] = codes++;
        break;
      }
      if (pattern[start + at - 1] === token) {
        scratch[i] = scratch[at - 1];
        break;
      }
      if (++probes === MAX_PROBES) return -1;
      slot = (slot + 1) & slotMask;
    }
  }
  return codes;
}

/**
 * Codes the pattern's tokens start..start + rows into scratch through the
 * Map of ids; their number of codes. codeOfIds holds their codes until
 * clearInterned.
 */
function internedPattern(pattern, start, rows) {
  if (idCount > MAX_KEPT_WORDS) {
    ids = new MapConstructor();
    idCount = 0;
  }
  if (patternIds.length < rows) patternIds = new Int32ArrayConstructor(2 * rows);
  if (codeOfIds.length < idCount + rows) codeOfIds = new Int32ArrayConstructor(2 * (idCount + rows));
  let codes = 0;
  for (let i = 0; i < rows; i++) {
    const id = intern(pattern[start + i]);
    patternIds[i] = id;
    if (codeOfIds[id] === 0) codeOfIds[id] = ++codes;
    scratch[i] = codeOfIds[id] - 1;
  }
  return codes;
}

/** The code of a text token through the Map of ids (codes when it is none of the pattern's). */
function internedCode(pattern, start, token, codes) {
  const id = idOf(token);
  return id >= 0 && codeOfIds[id] !== 0 ? codeOfIds[id] - 1 : codes;
}

function clearInterned(rows) {
  for (let i = 0; i < rows; i++) codeOfIds[patternIds[i]] = 0;
}

/**
 * Codes the text's tokens start..start + columns into scratch after the
 * pattern's, those of no pattern token `codes`: a text token is most often
 * the pattern's token on the same diagonal as the last one found, or on a
 * diagonal next to it (one token inserted or deleted), and the same string
 * has that token's code; the others through codeOf. False when codeOf gives
 * up (-1).
 */
function codeText(pattern, text, start, rows, columns, codes, codeOf) {
  let diagonal = 0;
  for (let j = 0; j < columns; j++) {
    const token = text[start + j];
    const i = j + diagonal;
    let code = -1;
    if (i < rows && pattern[start + i] === token) {
      code = scratch[i];
    } else if (i + 1 < rows && pattern[start + i + 1] === token) {
      code = scratch[i + 1];
      diagonal++;
    } else if (i >= 1 && i - 1 < rows && pattern[start + i - 1] === token) {
      code = scratch[i - 1];
      diagonal--;
    } else {
      code = codeOf(pattern, start, token, codes);
      if (code < 0) return false;
    }
    scratch[rows + j] = code;
  }
  return true;
}

/**
 * The distance of the pattern's tokens start..start + rows against the
 * text's start..start + columns, coded through the hash table of the
 * pattern's tokens or else the Map of ids, computed in native code.
 */
function codedDistance(pattern, text, start, rows, columns, model, bound) {
  if (scratch.length < rows + columns) scratch = new Int32ArrayConstructor(2 * (rows + columns));
  const hashed = hashedPattern(pattern, start, rows);
  if (hashed < 0 || !codeText(pattern, text, start, rows, columns, hashed, hashedCode)) {
    const codes = internedPattern(pattern, start, rows);
    codeText(pattern, text, start, rows, columns, codes, internedCode);
    clearInterned(rows);
  }
  return nativeDistanceOfIds(scratch, rows, columns, model, bound);
}

/** The distance of the held arrays' first refLength and hypLength tokens. */
function heldDistance(ref, refLength, hyp, hypLength, model, bound) {
  let pattern = ref;
  let text = hyp;
  let m = refLength;
  let n = hypLength;
  if (m > n) {
    pattern = hyp;
    text = ref;
    m = hypLength;
    n = refLength;
  }
  let start = 0;
  while (start < m && pattern[start] === text[start]) start++;
  while (m > start && pattern[m - 1] === text[n - 1]) {
    m--;
    n--;
  }
  const rows = m - start;
  const columns = n - start;
  if (rows === 0) return bounded(columns, bound);
  if (rows > MAX_PATTERN_UNITS || columns > MAX_TEXT_UNITS || !allWellFormed(pattern, start, m) || !allWellFormed(text, start, n)) {
    return codedDistance(pattern, text, start, rows, columns, model, bound);
  }
  // Codes by comparing the strings: a pattern token takes the code of the
  // first earlier one that is the same string, a text token that of the
  // first pattern token that is; the codes are then the units of two short
  // strings for the strings' path.
  let patternUnits = '';
  let codes = 0;
  for (let i = 0; i < rows; i++) {
    const token = pattern[start + i];
    let k = 0;
    while (k < i && pattern[start + k] !== token) k++;
    const code = k < i ? scratch[k] : codes++;
    scratch[i] = code;
    patternUnits += fromCharCode(code);
  }
  let textUnits = '';
  for (let j = 0; j < columns; j++) {
    const token = text[start + j];
    let i = 0;
    while (i < rows && pattern[start + i] !== token) i++;
    textUnits += fromCharCode(i < rows ? scratch[i] : codes);
  }
  return bounded(shortDistance(patternUnits, textUnits, model), bound);
}

/**
 * The distance of two arrays of strings named refName and hypName in
 * errors, each element read once; the options read after them through
 * readOptions(fn, options), which gives [model, bound]. Model 0 or 1, bound
 * + 1 for a distance above a bound of 0 or more.
 */
function tokenArrayDistance(fn, refName, ref, hypName, hyp, options, readOptions) {
  const own = !held.busy;
  const refHeld = own ? held.ref : [];
  const hypHeld = own ? held.hyp : [];
  held.busy = true;
  try {
    const refLength = readInto(fn, refName, ref, refHeld);
    const hypLength = readInto(fn, hypName, hyp, hypHeld);
    const read = readOptions(fn, options);
    return heldDistance(refHeld, refLength, hypHeld, hypLength, read[0], read[1]);
  } finally {
    if (own) {
      release(refHeld);
      release(hypHeld);
      held.busy = false;
    }
  }
}

module.exports = { readTokens, tokenArrayDistance };
