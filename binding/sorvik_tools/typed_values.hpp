#pragma once

// Conversions of the tools binary between JavaScript values and native data:
// strings to code points, typed arrays in and out; each a copy in O(length).

#include <napi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik::binding::tools {

// The code points of string argument `index`; a TypeError naming `name`
// when it is no string.
std::u32string code_points_argument(const Napi::CallbackInfo& info, std::size_t index, const char* name);

// A new Int32Array holding `values`.
Napi::Int32Array to_int32_array(Napi::Env env, const std::vector<std::int32_t>& values);

// The entries of an Int32Array property `name` of `object`; a TypeError
// naming it when it is none.
std::vector<std::int32_t> int32_array_property(const Napi::Object& object, const char* name);

}  // namespace sorvik::binding::tools
