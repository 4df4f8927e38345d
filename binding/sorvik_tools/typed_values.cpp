// Conversions of the tools binary; see typed_values.hpp.

#include "binding/sorvik_tools/typed_values.hpp"

#include <cstring>

#include "beam/utf8_to_code_points.hpp"
#include "binding/edge/call_guard.hpp"

namespace sorvik::binding::tools {

using beam::utf8_to_code_points;
using edge::check;
using edge::checked_get;
using edge::TypeFailure;

// Checks JavaScript values and converts them to and from native ones, naming the argument in the
// TypeFailure when the type is wrong. Int32Elements is a view into the array's own memory, so
// callers must finish with it, or copy it, before JavaScript can run again. Strings and returned
// arrays are copies.
Int32Elements int32_elements(napi_env env, napi_value value, const char* name) {
    const bool typed = checked_get<bool>(env, napi_is_typedarray, value);
    napi_typedarray_type type = napi_uint8_array;
    Int32Elements elements;
    void* data = nullptr;
    if (typed) {
        // Asked only of typed arrays, since the host refuses other values with an error that lacks
        // the argument's name.
        check(env, napi_get_typedarray_info(env, value, &type, &elements.size, &data, nullptr, nullptr));
    }
    if (!typed || type != napi_int32_array) {
        throw TypeFailure(std::string(name) + " must be an Int32Array");
    }
    elements.data = static_cast<std::int32_t*>(data);
    return elements;
}

std::string utf8_string(const Napi::Value& value, const char* name) {
    if (!value.IsString()) {
        throw TypeFailure(std::string(name) + " must be a string");
    }
    return value.As<Napi::String>().Utf8Value();
}

std::u32string code_points(const Napi::Value& value, const char* name) {
    return utf8_to_code_points(utf8_string(value, name));
}

Napi::Int32Array to_int32_array(Napi::Env env, const std::vector<std::int32_t>& values) {
    Napi::Int32Array array = Napi::Int32Array::New(env, values.size());
    // An empty vector may have a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!values.empty()) {
        std::memcpy(array.Data(), values.data(), values.size() * sizeof(std::int32_t));
    }
    return array;
}

}  // namespace sorvik::binding::tools
