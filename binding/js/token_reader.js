// Reads the tokens of the array arguments of a matrix call in one pass: the
// UTF-16 length of each token into an Int32Array and their text joined into
// one string, which native code splits and interns. Linear in the tokens'
// length; one string concatenation per token.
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
  // every return: STATUS (DONE, FULL or NOT_A_STRING); with FULL, NEXT_SIDE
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
  } = shared;

  // read(ref, hyp, cells): `ref` and `hyp` are arrays or undefined
  // (skipped). Each array's length is read again before every element and
  // every element is read by an ordinary property get. Returns the joined
  // text of the tokens whose lengths it wrote, or, when the status is
  // NOT_A_STRING, the element that is no string.
  return function read(ref, hyp, cells) {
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
            cells[STATUS] = FULL;
            cells[NEXT_SIDE] = s;
            cells[NEXT_INDEX] = k;
            cells[COUNT] = used - HEADER_CELLS;
            cells[REF_COUNT] = s === 0 ? used - HEADER_CELLS : refCount;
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
});
