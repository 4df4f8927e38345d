// Checked forms of the Node-API calls the conversions make, each constant
// cost unless said otherwise; every one throws through check() on failure,
// the getters by way of edge::checked_get.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "binding/edge/call_guard.hpp"

namespace sorvik::binding::native {

// The UTF-8 text of a string value: the length is asked first, then the text
// is read into a buffer of that length plus the terminator. Linear in it.
std::string utf8_text(napi_env env, napi_value value);

std::uint32_t array_length(napi_env env, napi_value value);
napi_value element(napi_env env, napi_value object, std::uint32_t index);
napi_value named_property(napi_env env, napi_value object, const char* name);
std::int32_t int32_value(napi_env env, napi_value value);
bool bool_value(napi_env env, napi_value value);
napi_value undefined_value(napi_env env);
napi_value number_value(napi_env env, double value);
napi_value prototype_of(napi_env env, napi_value value);
// The value a reference holds, or nullptr once a weak one's value is collected.
napi_value reference_value(napi_env env, napi_ref ref);

// Calls `function` with undefined as receiver.
napi_value call_function(napi_env env, napi_value function, std::size_t argc, const napi_value* argv);

// A new typed array of `length` cells of `type` (napi_int32_array or
// napi_float64_array) over its own ArrayBuffer, whose cells live outside the
// JavaScript heap and so never move; `*cells` points at them. The host ends
// the process when it cannot allocate an ArrayBuffer, so a large one is only
// asked for once the same room could just be had: otherwise this throws
// std::bad_alloc. Linear in the length (the cells are zeroed).
napi_value new_typed_array(napi_env env, napi_typedarray_type type, std::size_t length, void** cells);

// Opens a handle scope and closes it on every exit path, exceptions included.
class HandleScope {
public:
    explicit HandleScope(napi_env env);
    ~HandleScope();
    HandleScope(const HandleScope&) = delete;
    HandleScope& operator=(const HandleScope&) = delete;

private:
    napi_env env_;
    napi_handle_scope scope_ = nullptr;
};

}  // namespace sorvik::binding::native
