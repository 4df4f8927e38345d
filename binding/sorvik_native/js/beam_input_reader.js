// Reads the numbers of one array of the beam-search input into an
// Int32Array: the elements of an array of integers, or elements 0 and 1 of
// each item of a list of pairs. Linear in the numbers read.
//
// Like the matrix token reader it uses no built-in function or global: a
// number is stored into an Int32Array cell, which converts it exactly as
// napi_get_value_int32 does (ToInt32: truncation, wrapping modulo 2^32, 0
// for NaN and the infinities).
(function (shared) {
  'use strict';

  // The header cells. Read: NEXT_INDEX, where reading starts; CAPACITY, the
  // cells that may be written (an even number); PAIRS, 1 for a list of
  // pairs. Written: STATUS (DONE, FULL, NOT_A_NUMBER or NO_OBJECT); with
  // FULL, NEXT_INDEX, where the next call goes on; COUNT, the numbers written
  // after the header.
  const {
    NUMBERS_STATUS: STATUS,
    NUMBERS_NEXT_INDEX: NEXT_INDEX,
    NUMBERS_COUNT: COUNT,
    NUMBERS_CAPACITY: CAPACITY,
    NUMBERS_PAIRS: PAIRS,
    NUMBERS_HEADER_CELLS: HEADER_CELLS,
    NUMBERS_DONE: DONE,
    NUMBERS_FULL: FULL,
    NUMBERS_NOT_A_NUMBER: NOT_A_NUMBER,
    NUMBERS_NO_OBJECT: NO_OBJECT,
  } = shared;

  function stop(cells, status, used, next) {
    cells[STATUS] = status;
    cells[NEXT_INDEX] = next;
    cells[COUNT] = used - HEADER_CELLS;
  }

  // read(array, cells): reads `array` (native code has checked that it is
  // an array), its length read again before every element, each element by
  // an ordinary property get. Without PAIRS each element must be a number;
  // with PAIRS each element is an item whose element 0 and then element 1
  // must be numbers. Returns undefined, or the value that failed: the element
  // or item element that is no number (NOT_A_NUMBER), or the item that is
  // undefined or null (NO_OBJECT).
  return function read(array, cells) {
    const capacity = cells[CAPACITY];
    const pairs = cells[PAIRS] === 1;
    let used = HEADER_CELLS;
    for (let k = cells[NEXT_INDEX]; k < array.length; k++) {
      if (used + 2 > capacity) {
        stop(cells, FULL, used, k);
        return undefined;
      }
      const value = array[k];
      if (!pairs) {
        if (typeof value !== 'number') {
          stop(cells, NOT_A_NUMBER, used, k);
          return value;
        }
        cells[used++] = value;
        continue;
      }
      if (value === undefined || value === null) {
        stop(cells, NO_OBJECT, used, k);
        return value;
      }
      const hypIndex = value[0];
      if (typeof hypIndex !== 'number') {
        stop(cells, NOT_A_NUMBER, used, k);
        return hypIndex;
      }
      const refIndex = value[1];
      if (typeof refIndex !== 'number') {
        stop(cells, NOT_A_NUMBER, used, k);
        return refIndex;
      }
      cells[used++] = hypIndex;
      cells[used++] = refIndex;
    }
    stop(cells, DONE, used, 0);
    return undefined;
  };
});
