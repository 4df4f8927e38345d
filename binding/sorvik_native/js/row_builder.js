// Builds the rows of a result from the cells native code wrote into a typed
// array: each row a new array of numbers, stored into the outer array by
// index. Linear in the cells; one array allocation per row.
//
// Rows up to the width of the row makers of row_literals.js (ROW_WIDEST_LITERAL
// cells) are made by those, each one array literal, which uses no built-in at
// all. Wider rows are made by native code at their full length (a store
// preallocated for every cell, so that filling it moves nothing) and handed
// over as the builder's trailing arguments; this fills and stores them by
// assignment. No global is read,
// here or in the makers, so nothing a program does to the globals changes how
// a row is made. An assignment to an index of a new array defines an own data
// property only while no object on its prototype chain holds that index (a
// setter or a read-only property there would take the assignment). Native
// code has checked that the chain is the built-in Array.prototype and
// Object.prototype; `canAssign` then checks the indices, and when that fails
// native code defines the properties itself.
//
// A whole result of at most MATRIX_LITERAL_ROWS rows, each at most
// WIDEST_LITERAL cells, is made by a matrix maker of matrix_literals.js
// instead: one array literal of row literals, which needs no check of the
// prototypes at all.
(function (shared, rowMakers, matrixMakers) {
  'use strict';
  // The header cells, written by native code: FIRST, the index of the first
  // row to store; COUNT rows of COLS cells each, read from cells[OFFSET] on;
  // EXTENT, the largest index that the result's arrays use (for canAssign).
  const {
    ROW_FIRST: FIRST,
    ROW_COUNT: COUNT,
    ROW_COLS: COLS,
    ROW_OFFSET: OFFSET,
    ROW_EXTENT: EXTENT,
    ROW_WIDEST_LITERAL: WIDEST_LITERAL,
  } = shared;

  // Whether neither `arrayPrototype` nor anything behind it holds an index
  // below `extent`. `in` runs no user code on these two ordinary objects.
  function canAssign(arrayPrototype, extent) {
    for (let j = 0; j < extent; j++) {
      if (j in arrayPrototype) {
        return false;
      }
    }
    return true;
  }

  // build(out, cells, arrayPrototype, ...rows): stores the rows the header
  // of `cells` describes into `out` and returns true; rows wider than
  // WIDEST_LITERAL are the `rows` given, filled here. When `arrayPrototype`
  // is given and canAssign fails for it, stores nothing and returns false.
  //
  // build(undefined, cells): makes and returns the whole matrix the header
  // describes (COUNT rows from the first, at most MATRIX_LITERAL_ROWS, of
  // COLS cells, from 1 to WIDEST_LITERAL).
  return function build(out, cells, arrayPrototype, ...rows) {
    if (out === undefined) {
      const cols = cells[COLS];
      return matrixMakers[cells[COUNT]](rowMakers[cols], cells, cells[OFFSET], cols);
    }
    if (arrayPrototype !== undefined && !canAssign(arrayPrototype, cells[EXTENT])) {
      return false;
    }
    const first = cells[FIRST];
    const count = cells[COUNT];
    const cols = cells[COLS];
    let k = cells[OFFSET];
    if (cols <= WIDEST_LITERAL) {
      if (cols === 0) {
        for (let r = 0; r < count; r++) {
          out[first + r] = [];
        }
        return true;
      }
      const make = rowMakers[cols];
      for (let r = 0; r < count; r++) {
        out[first + r] = make(cells, k);
        k += cols;
      }
      return true;
    }
    for (let r = 0; r < count; r++) {
      const row = rows[r];
      for (let j = 0; j < cols; j++) {
        row[j] = cells[k++];
      }
      out[first + r] = row;
    }
    return true;
  };
});
