#pragma once

#include <node_api.h>

#include "../matrix/int_matrix.hpp"

namespace sorvik::binding {

// A new JavaScript array with one array of numbers per matrix row.
napi_value matrix_to_js(napi_env env, const IntMatrix& matrix);

}  // namespace sorvik::binding
