/*
 * Copies a JavaScript array into a native vector, with a handle scope per element so that a long
 * array does not pile up handles.
 */
#include "read_int_array.hpp"

#include "js_values.hpp"

namespace sorvik::binding {

std::vector<std::int32_t> read_int_array(napi_env env, napi_value value) {
    std::vector<std::int32_t> values;
    values.reserve(array_length(env, value));
    for (std::uint32_t i = 0; i < array_length(env, value); ++i) {
        HandleScope scope(env);
        values.push_back(int32_value(env, element(env, value, i)));
    }
    return values;
}

}  // namespace sorvik::binding
