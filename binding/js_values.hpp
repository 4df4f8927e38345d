#pragma once

#include <node_api.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "node_api_failure.hpp"

namespace sorvik::binding {

// Small checked wrappers over the Node-API calls used by the conversions.
// Each throws PendingException or NodeApiFailure on failure (see check()).

// The UTF-8 text of a string value: the length is asked first, then the text
// is read into a buffer of that length plus the terminator.
std::string utf8_text(napi_env env, napi_value value);

std::uint32_t array_length(napi_env env, napi_value value);
napi_value element(napi_env env, napi_value object, std::uint32_t index);
napi_value named_property(napi_env env, napi_value object, const char* name);
std::int32_t int32_value(napi_env env, napi_value value);

// Runs a script of the module's own (a constant source, never user input) in
// the environment and returns its completion value.
napi_value run_own_script(napi_env env, std::string_view source);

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

}  // namespace sorvik::binding
