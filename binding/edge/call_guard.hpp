// The module's failure edge: the checked form of every Node-API call, and the
// guard that turns whatever a call, or the registration, throws into one
// JavaScript exception. Constant cost per failure.
#pragma once

#include <node_api.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace sorvik::binding::edge {

// A Node-API call that failed while no JavaScript exception was pending. It
// carries the failed call's status and the host's message for it, so that the
// edge can make the matching JavaScript error.
class NodeApiFailure : public std::runtime_error {
public:
    NodeApiFailure(napi_status status, const std::string& message) : std::runtime_error(message), status_(status) {}
    napi_status status() const noexcept { return status_; }

private:
    napi_status status_;
};

// A Node-API call failed because a JavaScript exception is pending (a getter
// threw, the environment is being torn down). The exception stays pending and
// reaches the caller unchanged; nothing more may be asked of the environment.
class PendingException : public std::exception {
public:
    const char* what() const noexcept override { return "JavaScript exception pending"; }
};

// An argument of the wrong type (a string where an Int32Array belongs); it
// reaches the caller as a TypeError with this message.
class TypeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An argument of the right type but a value outside what the call accepts,
// or a request whose result could not be made (a matrix row longer than an
// array the host keeps dense); it reaches the caller as a RangeError with
// this message.
class RangeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws PendingException or NodeApiFailure when `status` is not napi_ok. The
// message is the host's last-error message, or "Error in native callback"
// when it gives none.
void check(napi_env env, napi_status status);

// The value a Node-API call writes through its last parameter (a getter's,
// or a maker's such as napi_create_double), checked:
// checked_get<napi_value>(env, napi_get_element, array, index) is
// napi_get_element(env, array, index, &result) followed by check(). The one
// way both binaries take a single value from the host.
template <typename Result, typename Getter, typename... Args>
Result checked_get(napi_env env, Getter getter, Args... args) {
    Result result{};
    check(env, getter(env, args..., &result));
    return result;
}

// Makes the JavaScript exception for a failure that ended a call:
// a pending exception is left as it is; a failed Node-API call becomes a
// TypeError for the "... expected" statuses and an Error otherwise, with the
// host's message; a TypeFailure becomes a TypeError and a RangeFailure a
// RangeError; node-addon-api's Napi::Error (the tools binary) is thrown as
// the error it carries; any other native failure becomes an Error with its
// message. Never throws: when the environment refuses even this (a
// worker being terminated), the call just ends.
void throw_as_javascript(napi_env env, std::exception_ptr failure) noexcept;

// Runs one call of an exported function, or the registration. Whatever it
// throws is turned into a JavaScript exception here, so no native exception
// ever reaches the host, and the call then returns no value.
template <typename Body>
napi_value guarded_call(napi_env env, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        throw_as_javascript(env, std::current_exception());
        return nullptr;
    }
}

}  // namespace sorvik::binding::edge
