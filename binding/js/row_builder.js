// Builds the rows of a result from the cells native code wrote into a typed
// array: each row a new array of numbers, stored into the outer array by
// index. Linear in the cells; one array allocation per row.
//
// Rows are made by the Array constructor taken when this helper is compiled
// (the first call that builds rows). An assignment to an index of a new
// array defines an own data property only while no object on its prototype
// chain holds that index (a setter or a read-only property there would take
// the assignment). Native code has checked that the chain is the built-in
// Array.prototype and Object.prototype; `canAssign` then checks the indices,
// and when it fails native code defines the properties itself.
(function () {
  'use strict';
  const ArrayConstructor = Array;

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

  // Stores `count` rows of `cols` numbers each, read from `cells` in row
  // order from cells[offset], at out[first] onwards.
  function build(out, first, count, cols, cells, offset) {
    let k = offset;
    for (let r = 0; r < count; r++) {
      const row = new ArrayConstructor(cols);
      for (let j = 0; j < cols; j++) {
        row[j] = cells[k++];
      }
      out[first + r] = row;
    }
  }

  return { canAssign, build };
});
