/*
 * Wraps single Node-API calls so that a result comes back as the return value and a failed status
 * leaves through check() as a C++ exception.
 */
#include "js_values.hpp"

namespace sorvik::binding {

std::string utf8_text(napi_env env, napi_value value) {
    std::size_t length = 0;
    check(env, napi_get_value_string_utf8(env, value, nullptr, 0, &length));
    // The length excludes the terminator, but the second call needs room for it: "abc" gives
    // length 3, a buffer of 4 and copied 3, and the resize drops the extra byte.
    std::string text(length + 1, '\0');
    std::size_t copied = 0;
    check(env, napi_get_value_string_utf8(env, value, text.data(), text.size(), &copied));
    text.resize(copied);
    return text;
}

std::uint32_t array_length(napi_env env, napi_value value) {
    std::uint32_t length = 0;
    check(env, napi_get_array_length(env, value, &length));
    return length;
}

napi_value element(napi_env env, napi_value object, std::uint32_t index) {
    napi_value result = nullptr;
    check(env, napi_get_element(env, object, index, &result));
    return result;
}

napi_value named_property(napi_env env, napi_value object, const char* name) {
    napi_value result = nullptr;
    check(env, napi_get_named_property(env, object, name, &result));
    return result;
}

// A number outside the 32-bit range keeps its low 32 bits, so 4294967297 gives 1; NaN and
// infinities give 0.
std::int32_t int32_value(napi_env env, napi_value value) {
    std::int32_t result = 0;
    check(env, napi_get_value_int32(env, value, &result));
    return result;
}

napi_value run_own_script(napi_env env, std::string_view source) {
    napi_value text = nullptr;
    check(env, napi_create_string_utf8(env, source.data(), source.size(), &text));
    napi_value result = nullptr;
    check(env, napi_run_script(env, text, &result));
    return result;
}

HandleScope::HandleScope(napi_env env) : env_(env) {
    check(env, napi_open_handle_scope(env, &scope_));
}

HandleScope::~HandleScope() {
    // The status is ignored because this may run while an exception unwinds, where a throw would
    // end the program.
    napi_close_handle_scope(env_, scope_);
}

}  // namespace sorvik::binding
