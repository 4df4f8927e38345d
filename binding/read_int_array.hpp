#pragma once

#include <node_api.h>

#include <cstdint>
#include <vector>

namespace sorvik::binding {

// The elements of a JavaScript array as 32-bit integers (napi_get_value_int32
// conversion). The whole length is reserved first; the length is read again
// before each element, so a getter that shortens the array is honoured.
// Not an array: the host's "array expected" Error; an element that is no
// number: its "number expected" TypeError; a throwing getter passes through.
std::vector<std::int32_t> read_int_array(napi_env env, napi_value value);

}  // namespace sorvik::binding
