'use strict';

// The distance of two short strings computed in JavaScript with one 32-bit
// word per text character, so that a short single call does not pay the cost
// of calling native code: O(m + n) for the shorter length m <= 16 and the
// longer n <= 64.
//
// It applies when neither string holds a surrogate (each UTF-16 unit is then
// one code point, one token), the shorter has at most 16 units and the
// longer at most 64; otherwise it returns -1 and the caller uses the native
// path. Within those limits it costs less than a native call (whose fixed
// cost is about as much as 20 units here); beyond them the native code's
// 64-bit words win. The shorter string is
// the pattern: bit i of the mask of a unit is set when the pattern's unit i
// is that unit. Unit costs use the bit-vector algorithm of Myers (1999) in
// Hyyrö's form, which keeps the vertical differences of one matrix column
// and the score of its last row. The sorvik model's distance is
// m + n - 2 * LCS (substitutions cost at least as much as a deletion and an
// insertion), the LCS length taken from the bit-parallel recurrence
// V' = (V + (V & M)) | (V & ~M), whose zero bits count the LCS. Words
// wrap at 32 bits: carries only move upwards, so the bits of the pattern's
// rows are exact whatever happens above them.

// Taken now, so that a program that later replaces built-ins changes nothing.
const charCodeAt = Function.prototype.call.bind(String.prototype.charCodeAt);

const MAX_PATTERN_UNITS = 16;
const MAX_TEXT_UNITS = 64;
// The mask of every UTF-16 unit, all 0 between calls. Nothing between
// setting and clearing a call's masks runs other code.
const masks = new Int32Array(65536);
// The pattern's units whose masks a call set, so that clearing them reads
// no string again.
const setUnits = new Int32Array(MAX_PATTERN_UNITS);

function isSurrogate(unit) {
  return (unit & 0xf800) === 0xd800;
}

function popcount(x) {
  x -= (x >>> 1) & 0x55555555;
  x = (x & 0x33333333) + ((x >>> 2) & 0x33333333);
  x = (x + (x >>> 4)) & 0x0f0f0f0f;
  x += x >>> 8;
  x += x >>> 16;
  return x & 0x3f;
}

/**
 * The Levenshtein distance of the pattern's m units against the text's
 * units from `start` to `end`.
 */
function unitCostDistance(text, start, end, m) {
  const shift = m - 1;
  let vp = -1;
  let vn = 0;
  let score = m;
  for (let j = start; j < end; j++) {
    const unit = charCodeAt(text, j);
    if (isSurrogate(unit)) return -1;
    const eq = masks[unit];
    const d0 = (((eq & vp) + vp) ^ vp) | eq | vn;
    let hp = vn | ~(d0 | vp);
    const hn = d0 & vp;
    // The last row's horizontal difference, without a branch: its sign
    // changes from column to column with no pattern a predictor could learn.
    score += ((hp >>> shift) & 1) - ((hn >>> shift) & 1);
    hp = (hp << 1) | 1;
    vp = (hn << 1) | ~(d0 | hp);
    vn = hp & d0;
  }
  return score;
}

/** m + n - 2 * LCS of the pattern's m units and the text's from `start` to `end`. */
function indelDistance(text, start, end, m) {
  let v = -1;
  for (let j = start; j < end; j++) {
    const unit = charCodeAt(text, j);
    if (isSurrogate(unit)) return -1;
    const u = v & masks[unit];
    v = (v + u) | (v - u);
  }
  const rows = (1 << m) - 1;
  return m + end - start - 2 * popcount(~v & rows);
}

/**
 * The distance of a pattern of no unit or one, `unit` (-1 for none),
 * against the text's units from `start` to `end`, of which the first is
 * `first` (read already), without masks: every text unit is inserted, but
 * for one that matches the pattern's unit (a substitution saved under unit
 * costs, two edits under sorvik's); -1 for a surrogate.
 */
function oneUnitDistance(unit, text, start, end, first, model) {
  if (isSurrogate(unit) || isSurrogate(first)) return -1;
  let found = first === unit;
  for (let j = start + 1; j < end; j++) {
    const other = charCodeAt(text, j);
    if (isSurrogate(other)) return -1;
    if (other === unit) found = true;
  }
  const n = end - start;
  if (unit < 0) return n;
  if (model === 0) return found ? n - 1 : n;
  return found ? n - 1 : n + 1;
}

/**
 * The distance of two strings under model 0 (unit costs) or 1 (sorvik), or
 * -1 when they are too long or hold a surrogate.
 *
 * Equal strings are 0 whatever they hold. A common prefix and suffix of
 * UTF-16 units are matched and dropped first: where such an end splits a
 * surrogate pair, the half left over is a surrogate in what remains, which
 * sends the pair to the native path, so dropping units is the same as
 * dropping code points here. Within the limits, equal strings are found by
 * the prefix reaching both ends, which costs no more than comparing them
 * first and spares the comparison to pairs that differ.
 */
function shortDistance(ref, hyp, model) {
  let pattern = ref;
  let text = hyp;
  if (ref.length > hyp.length) {
    pattern = hyp;
    text = ref;
  }
  let m = pattern.length;
  let n = text.length;
  if (m > MAX_PATTERN_UNITS || n > MAX_TEXT_UNITS) return ref === hyp ? 0 : -1;
  // The units where the common prefix ends (-1 past a string's end).
  let start = 0;
  let patternUnit = -1;
  let textUnit = -1;
  while (start < m) {
    patternUnit = charCodeAt(pattern, start);
    textUnit = charCodeAt(text, start);
    if (patternUnit !== textUnit) break;
    start++;
  }
  if (start === m) {
    if (m === n) return 0;
    patternUnit = -1;
    textUnit = charCodeAt(text, start);
  }
  // With equal lengths the suffix's units line up with the prefix's, and
  // the unit where the prefix stopped is known to differ: the suffix stops
  // short of it instead of reading it again.
  const floor = m === n ? start + 1 : start;
  while (m > floor && charCodeAt(pattern, m - 1) === charCodeAt(text, n - 1)) {
    m--;
    n--;
  }
  // The pattern's units start..m against the text's start..n (not empty:
  // the strings differ).
  if (m - start <= 1) return oneUnitDistance(m > start ? patternUnit : -1, text, start, n, textUnit, model);
  return maskedDistance(pattern, text, start, m, n, patternUnit, model);
}

/**
 * The distance of the pattern's units from `start` to `m`, two or more, of
 * which the first is `first` (read already), against the text's from
 * `start` to `n`, through masks; -1 for a surrogate. Apart from
 * shortDistance so that shortDistance stays small enough for the compiler
 * to inline it into its callers.
 */
function maskedDistance(pattern, text, start, m, n, first, model) {
  const rows = m - start;
  let set = 0;
  for (let unit = first; ; unit = charCodeAt(pattern, start + set)) {
    if (isSurrogate(unit)) break;
    setUnits[set] = unit;
    masks[unit] |= 1 << set;
    if (++set === rows) break;
  }
  let distance = -1;
  if (set === rows) {
    distance = model === 0 ? unitCostDistance(text, start, n, rows) : indelDistance(text, start, n, rows);
  }
  for (let i = 0; i < set; i++) masks[setUnits[i]] = 0;
  return distance;
}

module.exports = { shortDistance, MAX_PATTERN_UNITS, MAX_TEXT_UNITS };
