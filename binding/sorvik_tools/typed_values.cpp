// Conversions of the tools binary; see typed_values.hpp.

#include "binding/sorvik_tools/typed_values.hpp"

#include <cstring>

#include "beam/utf8_to_code_points.hpp"

namespace sorvik::binding::tools {

std::u32string code_points_argument(const Napi::CallbackInfo& info, std::size_t index, const char* name) {
    const Napi::Value value = info[index];
    if (!value.IsString()) {
        throw Napi::TypeError::New(info.Env(), std::string(name) + " must be a string");
    }
    return utf8_to_code_points(value.As<Napi::String>().Utf8Value());
}

Napi::Int32Array to_int32_array(Napi::Env env, const std::vector<std::int32_t>& values) {
    Napi::Int32Array array = Napi::Int32Array::New(env, values.size());
    if (!values.empty()) {
        std::memcpy(array.Data(), values.data(), values.size() * sizeof(std::int32_t));
    }
    return array;
}

std::vector<std::int32_t> int32_array_property(const Napi::Object& object, const char* name) {
    const Napi::Value value = object.Get(name);
    if (!value.IsTypedArray() || value.As<Napi::TypedArray>().TypedArrayType() != napi_int32_array) {
        throw Napi::TypeError::New(object.Env(), std::string(name) + " must be an Int32Array");
    }
    const Napi::Int32Array array = value.As<Napi::Int32Array>();
    return std::vector<std::int32_t>(array.Data(), array.Data() + array.ElementLength());
}

}  // namespace sorvik::binding::tools
