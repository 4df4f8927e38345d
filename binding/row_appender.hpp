#pragma once

#include <node_api.h>

namespace sorvik::binding {

// Compiles, from a constant source, the JavaScript function that turns cells
// of a scratch Int32Array into row arrays:
//
//   append(score, codes, first, count, cols, cells)
//
// stores count new rows of cols numbers at indices first .. first + count - 1
// of the array `score`, row r taken from cells[r * cols ...]; when `codes` is
// not undefined it does the same for `codes` from cells[(count + r) * cols ...].
// Each row is a new, fully filled array of plain numbers. Everything the
// function uses beyond syntax is taken from the environment when it is
// compiled, at registration, so globals patched later do not reach it.
napi_value compile_row_appender(napi_env env);

}  // namespace sorvik::binding
