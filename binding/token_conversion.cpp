#include "token_conversion.hpp"

#include "../matrix/split_code_points.hpp"
#include "js_values.hpp"

namespace sorvik::binding {

TokenSequence to_token_sequence(napi_env env, napi_value value) {
    napi_valuetype type = napi_undefined;
    check(env, napi_typeof(env, value, &type));
    if (type == napi_string) {
        return split_code_points(utf8_text(env, value));
    }
    TokenSequence tokens;
    tokens.reserve(array_length(env, value));
    for (std::uint32_t i = 0; i < array_length(env, value); ++i) {
        HandleScope scope(env);
        tokens.push_back(utf8_text(env, element(env, value, i)));
    }
    return tokens;
}

}  // namespace sorvik::binding
