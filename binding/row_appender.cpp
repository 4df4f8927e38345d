#include "row_appender.hpp"

#include "node_api_failure.hpp"

namespace sorvik::binding {

namespace {

// Rows are made by copying a zero-filled template row of the right length and
// storing by index: the copy gives a dense array of small integers at once,
// which is cheaper than growing a row or creating it holey. The copy is
// Array.prototype.slice, which builds its result through the species
// constructor; when Array.prototype.constructor or Array[Symbol.species] is
// no longer the original (checked through property descriptors, which run no
// user code), rows are created with the original Array constructor instead.
constexpr const char ROW_APPENDER_SOURCE[] = R"js(
(function () {
  'use strict';
  const ArrayConstructor = Array;
  const arrayPrototype = ArrayConstructor.prototype;
  const slice = arrayPrototype.slice;
  const apply = Reflect.apply;
  const describe = Object.getOwnPropertyDescriptor;
  const speciesKey = Symbol.species;
  const speciesGetter = describe(ArrayConstructor, speciesKey).get;
  const noArguments = [];
  let template = [];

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
      const row = apply(slice, source, noArguments);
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
    let rows = createdRows;
    if (sliceMakesPlainArrays()) {
      if (template.length !== cols) {
        template = zeroRow(cols);
      }
      rows = copiedRows;
    }
    rows(score, first, count, cols, cells, 0);
    if (codes !== undefined) {
      rows(codes, first, count, cols, cells, count * cols);
    }
  };
})()
)js";

}  // namespace

napi_value compile_row_appender(napi_env env) {
    napi_value source = nullptr;
    check(env, napi_create_string_utf8(env, ROW_APPENDER_SOURCE, sizeof(ROW_APPENDER_SOURCE) - 1, &source));
    napi_value appender = nullptr;
    check(env, napi_run_script(env, source, &appender));
    return appender;
}

}  // namespace sorvik::binding
