#include "row_appender.hpp"

#include "node_api_failure.hpp"

namespace sorvik::binding {

namespace {

// Each row is created with its final length by the Array constructor taken at
// compile time and filled by index from the cells, so it ends with no holes
// and only small-integer elements. (Copying a zero-filled template row with
// Array.prototype.slice is no faster, and slice would build its result
// through a species constructor that user code can replace.)
constexpr const char ROW_APPENDER_SOURCE[] = R"js(
(function () {
  'use strict';
  const ArrayConstructor = Array;

  function appendRows(out, first, count, cols, cells, offset) {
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
    appendRows(score, first, count, cols, cells, 0);
    if (codes !== undefined) {
      appendRows(codes, first, count, cols, cells, count * cols);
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
