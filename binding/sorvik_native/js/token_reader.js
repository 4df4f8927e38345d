// Reads the tokens of the array arguments of a matrix call in one pass, in
// one of two modes. TEXT: the UTF-16 length of each token into an Int32Array
// and their text joined into one string, which native code splits and
// interns; one string concatenation per token. IDS (when both arguments are
// arrays, so that no token needs to match a code point of a string): the id
// of each token, from a table of the words seen so far; one lookup per token.
// Linear in the tokens' length either way.
//
// It uses no built-in function or global at all, only syntax (`typeof`,
// `.length` of arrays and strings, `+` of strings, typed-array element
// stores), so patching or replacing built-ins before or after the module is
// loaded cannot change which tokens are read or how.
(function (shared) {
  'use strict';

  // The header cells. Read: NEXT_SIDE (0 ref, 1 hyp) and NEXT_INDEX, where
  // reading starts, and CAPACITY, the cells that may be written (a typed
  // array's own length is read through a patchable getter). Written before
  // every return: STATUS (DONE, FULL, NOT_A_STRING, TOO_MANY or LONG); with FULL, NEXT_SIDE
  // and NEXT_INDEX, where the next call goes on; COUNT, the lengths written
  // after the header, of which REF_COUNT belong to ref.
  const {
    TOKEN_STATUS: STATUS,
    TOKEN_NEXT_SIDE: NEXT_SIDE,
    TOKEN_NEXT_INDEX: NEXT_INDEX,
    TOKEN_COUNT: COUNT,
    TOKEN_REF_COUNT: REF_COUNT,
    TOKEN_CAPACITY: CAPACITY,
    TOKEN_HEADER_CELLS: HEADER_CELLS,
    TOKEN_DONE: DONE,
    TOKEN_FULL: FULL,
    TOKEN_NOT_A_STRING: NOT_A_STRING,
    TOKEN_MAX_BATCH_UNITS: MAX_BATCH_UNITS,
    TOKEN_MODE: MODE,
    TOKEN_IDS: IDS,
    TOKEN_IDS_IF_SHORT: IDS_IF_SHORT,
    TOKEN_SHORT_LENGTH: SHORT_LENGTH,
    TOKEN_LONG: LONG,
    TOKEN_TOO_MANY: TOO_MANY,
    TOKEN_LESS_THAN_ID: LESS_THAN_ID,
    TOKEN_GREATER_THAN_ID: GREATER_THAN_ID,
    TOKEN_FIRST_INTERNED_ID: FIRST_INTERNED_ID,
    TOKEN_LAST_INTERNED_ID: LAST_INTERNED_ID,
    TOKEN_MAX_KEPT_WORDS: MAX_KEPT_WORDS,
  } = shared;

  // The words seen so far and their ids, in an object without a prototype
  // (so no property of Object.prototype can answer a lookup), keyed by the
  // token with each lone surrogate replaced by U+FFFD: two tokens get the same
  // id exactly when their UTF-8 forms are equal. A call takes the table it
  // starts with and keeps it to the end, so that a call made from a getter
  // in between, which may start a new table, cannot change its ids.
  function newTable() {
    return { words: { __proto__: null, '<': LESS_THAN_ID, '>': GREATER_THAN_ID }, size: 0 };
  }
  let current = newTable();

  // Room for the reference's tokens of a short call, by index, so that hyp's
  // tokens can be compared with them (readIds): an array literal of
  // SHORT_LENGTH own elements (readIds keeps no more than it holds),
  // overwritten in place, so that no setter of Array.prototype ever sees a
  // store.
  function newRefTokens() {
    const u = undefined;
    return [
      u, u, u, u, u, u, u, u,
      u, u, u, u, u, u, u, u,
      u, u, u, u, u, u, u, u,
      u, u, u, u, u, u, u, u,
      u, u, u, u, u, u, u, u,
      u, u, u, u, u, u, u, u,
      u, u, u, u, u, u, u, u,
      u, u, u, u, u, u, u, u,
    ];
  }
  // A call takes the spare room and gives it back when it returns; a call
  // made meanwhile (from a getter), or after one that threw, makes its own.
  let spareRefTokens = newRefTokens();

  // The key of a token: itself, or, when it holds a lone surrogate, the
  // token with each one replaced. Uses only string comparison and indexing.
  function keyOf(token) {
    let k = 0;
    for (; k < token.length; k++) {
      const unit = token[k];
      if (unit >= '\ud800' && unit <= '\udfff') {
        break;
      }
    }
    if (k === token.length) {
      return token;
    }
    let key = '';
    for (k = 0; k < token.length; k++) {
      const unit = token[k];
      if (unit < '\ud800' || unit > '\udfff') {
        key += unit;
      } else if (unit <= '\udbff' && k + 1 < token.length && token[k + 1] >= '\udc00' && token[k + 1] <= '\udfff') {
        key += unit + token[k + 1];
        k++;
      } else {
        key += '\ufffd';
      }
    }
    return key;
  }

  // The header of a batch that is full: where the next batch goes on (side
  // `s`, element `k`), how many cells this one holds and how many of them
  // are the reference's.
  function markFull(cells, s, k, count, refCount) {
    cells[STATUS] = FULL;
    cells[NEXT_SIDE] = s;
    cells[NEXT_INDEX] = k;
    cells[COUNT] = count;
    cells[REF_COUNT] = s === 0 ? count : refCount;
  }

  // read(ref, hyp, cells): `ref` and `hyp` are arrays or undefined
  // (skipped). Each array's length is read again before every element and
  // every element is read by an ordinary property get. Returns the joined
  // text of the tokens whose lengths it wrote, or, when the status is
  // NOT_A_STRING, the element that is no string. In IDS_IF_SHORT mode both
  // are arrays and their lengths are looked at first: when one holds more
  // than SHORT_LENGTH elements nothing is read and the status is LONG.
  return function read(ref, hyp, cells) {
    const mode = cells[MODE];
    if (mode === IDS_IF_SHORT) {
      if (ref.length > SHORT_LENGTH || hyp.length > SHORT_LENGTH) {
        cells[STATUS] = LONG;
        return undefined;
      }
      const refTokens = spareRefTokens !== undefined ? spareRefTokens : newRefTokens();
      spareRefTokens = undefined;
      const outcome = readIds(ref, hyp, cells, refTokens);
      spareRefTokens = refTokens;
      return outcome;
    }
    if (mode === IDS) {
      return readIds(ref, hyp, cells, undefined);
    }
    const capacity = cells[CAPACITY];
    let used = HEADER_CELLS;
    let text = '';
    let refCount = 0;
    let k = cells[NEXT_INDEX];
    for (let s = cells[NEXT_SIDE]; s < 2; s++) {
      const array = s === 0 ? ref : hyp;
      if (array !== undefined) {
        for (; k < array.length; k++) {
          if (used === capacity || text.length > MAX_BATCH_UNITS) {
            markFull(cells, s, k, used - HEADER_CELLS, refCount);
            return text;
          }
          const token = array[k];
          if (typeof token !== 'string') {
            cells[STATUS] = NOT_A_STRING;
            return token;
          }
          cells[used++] = token.length;
          text += token;
        }
      }
      if (s === 0) {
        refCount = used - HEADER_CELLS;
      }
      k = 0;
    }
    cells[STATUS] = DONE;
    cells[COUNT] = used - HEADER_CELLS;
    cells[REF_COUNT] = refCount;
    return text;
  };

  // The IDS mode of read: the same reading, the same header, ids in place of
  // lengths, and undefined in place of the text.
  //
  // With `refTokens` (the first batch of a short call), ref's tokens are kept
  // there, and each of hyp's tokens is first compared with the reference's
  // token at its index shifted by `shift`: a hypothesis mostly repeats its
  // reference, and an equal string has the same key, so it takes that
  // token's id without a lookup in the table, which for a string the table
  // has not seen as it stands (one made anew by split, say) means hashing
  // and looking up its whole text. After a lookup, a reference token next to
  // that place with the same id moves the shift onto it, so that one token
  // inserted or deleted is followed.
  function readIds(ref, hyp, cells, refTokens) {
    if (cells[NEXT_SIDE] === 0 && cells[NEXT_INDEX] === 0 && current.size > MAX_KEPT_WORDS) {
      current = newTable();
    }
    const table = current;
    const words = table.words;
    const capacity = cells[CAPACITY];
    let used = HEADER_CELLS;
    let refCount = 0;
    // ref's tokens in refTokens, from index 0: none until ref is read.
    let kept = 0;
    let shift = 0;
    let k = cells[NEXT_INDEX];
    for (let s = cells[NEXT_SIDE]; s < 2; s++) {
      const array = s === 0 ? ref : hyp;
      for (; k < array.length; k++) {
        if (used === capacity) {
          markFull(cells, s, k, used - HEADER_CELLS, refCount);
          return undefined;
        }
        const token = array[k];
        if (typeof token !== 'string') {
          cells[STATUS] = NOT_A_STRING;
          return token;
        }
        const at = k + shift;
        if (kept !== 0 && at >= 0 && at < kept && refTokens[at] === token) {
          cells[used++] = cells[HEADER_CELLS + at];
          continue;
        }
        let id = words[token];
        if (id === undefined) {
          const key = keyOf(token);
          id = words[key];
          if (id === undefined) {
            if (FIRST_INTERNED_ID + table.size > LAST_INTERNED_ID) {
              cells[STATUS] = TOO_MANY;
              return undefined;
            }
            id = FIRST_INTERNED_ID + table.size;
            table.size++;
            words[key] = id;
          }
        }
        cells[used++] = id;
        if (s === 0) {
          if (refTokens !== undefined && k < refTokens.length) {
            refTokens[k] = token;
          }
        } else if (kept !== 0) {
          if (at + 1 >= 0 && at + 1 < kept && cells[HEADER_CELLS + at + 1] === id) {
            shift++;
          } else if (at - 1 >= 0 && at - 1 < kept && cells[HEADER_CELLS + at - 1] === id) {
            shift--;
          }
        }
      }
      if (s === 0) {
        refCount = used - HEADER_CELLS;
        if (refTokens !== undefined) {
          kept = refCount < refTokens.length ? refCount : refTokens.length;
        }
      }
      k = 0;
    }
    cells[STATUS] = DONE;
    cells[COUNT] = used - HEADER_CELLS;
    cells[REF_COUNT] = refCount;
    return undefined;
  }
});
