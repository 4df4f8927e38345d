#include "row_appender.hpp"

#include "js_values.hpp"

namespace sorvik::binding {

namespace {

// Each row starts as a copy of a zero-filled template row of the right
// length, made by Array.prototype.slice (captured as a bound function, which
// the optimising compiler calls as fast as the method), and is filled by
// index from the cells: the copy is a dense array of small integers at once,
// cheaper to fill than a row created holey. slice builds its result through
// the species constructor, so at the first chunk of every call the
// appender checks, through property descriptors (which run no user code),
// that Array.prototype.constructor and Array[Symbol.species] are still the
// original ones; no JavaScript runs between the chunks of a call. When they
// are not, and for small matrices, where the check would cost more than the
// copying saves, rows are created with their final length by the Array
// constructor taken at compile time. Either way a row ends with no holes and
// only numbers.
constexpr const char ROW_APPENDER_SOURCE[] = R"js(
(function () {
  'use strict';
  const ArrayConstructor = Array;
  const arrayPrototype = ArrayConstructor.prototype;
  const copyOf = Function.prototype.call.bind(arrayPrototype.slice);
  const describe = Object.getOwnPropertyDescriptor;
  const speciesKey = Symbol.species;
  const speciesGetter = describe(ArrayConstructor, speciesKey).get;
  const SMALLEST_COPIED_CHUNK = 2048;
  let template = [];
  let copying = false;

  function sliceMakesPlainArrays() {
    const constructor = describe(arrayPrototype, 'constructor');
    if (constructor === undefined || constructor.value !== ArrayConstructor) {
      return false;
    }
    const species = describe(ArrayConstructor, speciesKey);
    return species !== undefined && species.get === speciesGetter;
  }

  function zeroRow(cols) {
    const row = [];
    for (let j = 0; j < cols; j++) {
      row[j] = 0;
    }
    return row;
  }

  function copiedRows(out, first, count, cols, cells, offset) {
    const source = template;
    let k = offset;
    for (let r = 0; r < count; r++) {
      const row = copyOf(source);
      for (let j = 0; j < cols; j++) {
        row[j] = cells[k++];
      }
      out[first + r] = row;
    }
  }

  function createdRows(out, first, count, cols, cells, offset) {
    let k = offset;
    for (let r = 0; r < count; r++) {
      const row = new ArrayConstructor(cols);
      for (let j = 0; j < cols; j++) {
        row[j] = cells[k++];
      }
      out[first + r] = row;
    }
  }

  return function append(score, codes, first, count, cols, cells) {
    if (first === 0) {
      copying = count * cols >= SMALLEST_COPIED_CHUNK && sliceMakesPlainArrays();
      if (copying && template.length !== cols) {
        template = zeroRow(cols);
      }
    }
    const appendRows = copying ? copiedRows : createdRows;
    appendRows(score, first, count, cols, cells, 0);
    if (codes !== undefined) {
      appendRows(codes, first, count, cols, cells, count * cols);
    }
  };
})()
)js";

}  // namespace

napi_value compile_row_appender(napi_env env) {
    return run_own_script(env, std::string_view(ROW_APPENDER_SOURCE, sizeof(ROW_APPENDER_SOURCE) - 1));
}

}  // namespace sorvik::binding
