#pragma once

#include <napi.h>

#include <exception>
#include <new>

#include "node_api_failure.hpp"

namespace sorvik::binding {

// Makes the JavaScript exception for a failure that ended a call:
// a pending exception is left as it is; a failed Node-API call becomes a
// TypeError for the "... expected" statuses and an Error otherwise, with the
// host's message; any other native failure becomes an Error with its message.
// Never throws: when the environment refuses even this, the call just ends.
void throw_as_javascript(napi_env env, std::exception_ptr failure) noexcept;

// Runs one call of an exported function. Whatever it throws is turned into a
// JavaScript exception here, so no native exception ever reaches the host, and
// the call then returns no value.
template <typename Body>
napi_value guarded_call(napi_env env, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        throw_as_javascript(env, std::current_exception());
        return nullptr;
    }
}

}  // namespace sorvik::binding
