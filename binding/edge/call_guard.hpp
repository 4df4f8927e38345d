// The module's failure edge: the checked form of every Node-API call, and the
// guard that turns whatever a call, or the registration, throws into one
// JavaScript exception. Constant cost per failure.
#pragma once

#include <node_api.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace sorvik::binding {

// A Node-API call that failed while no JavaScript exception was pending. It
// carries the failed call's status and the host's message for it, so that the
// edge can make the matching JavaScript error.
class NodeApiFailure : public std::runtime_error {
public:
    NodeApiFailure(napi_status status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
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

// A request the module refuses because its result could not be made (a
// matrix row longer than an array the host keeps dense); it reaches the
// caller as a RangeError with this message.
class RangeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws PendingException or NodeApiFailure when `status` is not napi_ok. The
// message is the host's last-error message, or "Error in native callback"
// when it gives none.
void check(napi_env env, napi_status status);

// Makes the JavaScript exception for a failure that ended a call:
// a pending exception is left as it is; a failed Node-API call becomes a
// TypeError for the "... expected" statuses and an Error otherwise, with the
// host's message; a RangeFailure becomes a RangeError; any other native failure (a std::exception, node-addon-api's
// Napi::Error for the tools binary) becomes an Error with its message, or the
// error it carries. Never throws: when the environment refuses even this (a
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

}  // namespace sorvik::binding
