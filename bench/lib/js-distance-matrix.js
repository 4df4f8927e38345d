'use strict';

// The fastest pure-JavaScript ways we know of to produce what the module's
// matrix functions return; the benchmarks measure the module against them.
//
// distanceMatrix(ref, hyp, sorvik, backtrace): the whole computation. Tokens
// are turned into integer ids once (code points of a string, interned
// strings of an array); each row is a copy of a zero-filled template row,
// filled by index straight from the previous row; with backtrace both
// matrices are made in the same pass. Strings are taken as well-formed
// UTF-16 (a lone surrogate would compare by its UTF-16 unit here, by its
// replacement character in the module).
//
// rowsFromCells(cells, rows, cols): the floor, building the same array of
// row arrays from a ready Int32Array without any computation.

const FIRST_WORD_ID = 0x110000;

// Backtrace code of each set of operations, keyed by bits MATCH 1, INSERT 2,
// DELETE 4, SUBSTITUTE 8.
const CODE_BY_MASK = [-1, 0, 1, 4, 2, 5, 7, 10, 3, 6, 8, 11, 9, 12, 13, 14];

// Appends the code points of `text` to `ids`.
function appendCodePoints(text, ids) {
  for (let k = 0; k < text.length; k++) {
    const unit = text.charCodeAt(k);
    if (unit >= 0xd800 && unit < 0xdc00 && k + 1 < text.length) {
      const low = text.charCodeAt(k + 1);
      if (low >= 0xdc00 && low < 0xe000) {
        ids.push(0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
        k++;
        continue;
      }
    }
    ids.push(unit);
  }
}

// Ids of the tokens of a string or an array of strings; `words` interns the
// tokens of arrays that are not a single code point.
function tokenIds(value, words) {
  const ids = [];
  if (typeof value === 'string') {
    appendCodePoints(value, ids);
    return ids;
  }
  for (let k = 0; k < value.length; k++) {
    const token = value[k];
    if (token.length === 1 || (token.length === 2 && token.codePointAt(0) > 0xffff)) {
      ids.push(token.codePointAt(0));
      continue;
    }
    let id = words.get(token);
    if (id === undefined) {
      id = FIRST_WORD_ID + words.size;
      words.set(token, id);
    }
    ids.push(id);
  }
  return ids;
}

function delimiterFlags(ids) {
  const flags = [];
  for (let k = 0; k < ids.length; k++) {
    flags.push(ids[k] === 0x3c || ids[k] === 0x3e ? 1 : 0);
  }
  return flags;
}

function zeroRow(cols) {
  const row = [];
  for (let j = 0; j < cols; j++) {
    row[j] = 0;
  }
  return row;
}

function distanceMatrix(ref, hyp, sorvik, backtrace) {
  const words = typeof ref === 'string' && typeof hyp === 'string' ? null : new Map();
  const r = tokenIds(ref, words);
  const h = tokenIds(hyp, words);
  const rd = delimiterFlags(r);
  const hd = delimiterFlags(h);
  const m = r.length;
  const n = h.length;
  const differ = sorvik ? 2 : 1;
  const extra = sorvik ? 1 : 0;
  const template = zeroRow(m + 1);

  let previous = template.slice();
  for (let j = 0; j <= m; j++) {
    previous[j] = j;
  }
  const score = [previous];
  if (!backtrace) {
    for (let i = 1; i <= n; i++) {
      const row = template.slice();
      const token = h[i - 1];
      const tokenDelimiter = hd[i - 1];
      let left = i;
      row[0] = left;
      for (let j = 1; j <= m; j++) {
        const s = r[j - 1] === token ? 0 : differ + ((tokenDelimiter | rd[j - 1]) !== 0 ? extra : 0);
        const up = previous[j] + 1;
        const diagonal = previous[j - 1] + s;
        let best = left + 1;
        if (up < best) best = up;
        if (diagonal < best) best = diagonal;
        row[j] = best;
        left = best;
      }
      score[i] = row;
      previous = row;
    }
    return score;
  }

  const first = template.slice();
  for (let j = 1; j <= m; j++) {
    first[j] = 2;
  }
  const codes = [first];
  for (let i = 1; i <= n; i++) {
    const row = template.slice();
    const codeRow = template.slice();
    const token = h[i - 1];
    const tokenDelimiter = hd[i - 1];
    let left = i;
    row[0] = left;
    codeRow[0] = 1;
    for (let j = 1; j <= m; j++) {
      const same = r[j - 1] === token;
      const s = same ? 0 : differ + ((tokenDelimiter | rd[j - 1]) !== 0 ? extra : 0);
      const up = previous[j] + 1;
      const fromLeft = left + 1;
      const diagonal = previous[j - 1] + s;
      let best = fromLeft;
      if (up < best) best = up;
      if (diagonal < best) best = diagonal;
      const diagonalBest = diagonal === best;
      const mask =
        (diagonalBest && same ? 1 : 0) |
        (up === best ? 2 : 0) |
        (fromLeft === best ? 4 : 0) |
        (diagonalBest && !same ? 8 : 0);
      row[j] = best;
      codeRow[j] = CODE_BY_MASK[mask];
      left = best;
    }
    score[i] = row;
    codes[i] = codeRow;
    previous = row;
  }
  return { scoreMatrix: score, backtraceMatrix: codes };
}

function rowsFromCells(cells, rows, cols) {
  const template = zeroRow(cols);
  const out = [];
  let k = 0;
  for (let i = 0; i < rows; i++) {
    const row = template.slice();
    for (let j = 0; j < cols; j++) {
      row[j] = cells[k++];
    }
    out[i] = row;
  }
  return out;
}

module.exports = { distanceMatrix, rowsFromCells };
