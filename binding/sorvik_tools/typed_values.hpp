#pragma once

// Conversions of the tools binary between JavaScript values and native data:
// strings to UTF-8 or code points, typed arrays in and out. Each is a copy in
// O(length), except int32_elements, which reads the array where it is.
// A value of the wrong type fails with a TypeFailure naming the argument (a
// TypeError at the edge).

#include <napi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvik::binding::tools {

// The cells of an Int32Array, where the host keeps them: valid while the
// array lives and no JavaScript runs.
struct Int32Elements {
    std::int32_t* data = nullptr;
    std::size_t size = 0;

    std::int32_t* begin() const noexcept { return data; }
    std::int32_t* end() const noexcept { return data + size; }
};

// The cells of `value`; "<name> must be an Int32Array" when it is none.
Int32Elements int32_elements(napi_env env, napi_value value, const char* name);

// The UTF-8 text of `value`; "<name> must be a string" when it is none.
std::string utf8_string(const Napi::Value& value, const char* name);

// The code points of `value`; "<name> must be a string" when it is none.
std::u32string code_points(const Napi::Value& value, const char* name);

// A new Int32Array holding `values`.
Napi::Int32Array to_int32_array(Napi::Env env, const std::vector<std::int32_t>& values);

}  // namespace sorvik::binding::tools
