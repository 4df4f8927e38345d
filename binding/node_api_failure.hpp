#pragma once

#include <node_api.h>

#include <stdexcept>
#include <string>

namespace sorvik::binding {

// A Node-API call that failed while no JavaScript exception was pending. It
// carries the failed call's status and the host's message for it, so that the
// edge of the call can make the matching JavaScript error.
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

// Throws PendingException or NodeApiFailure when `status` is not napi_ok.
inline void check(napi_env env, napi_status status) {
    if (status == napi_ok) {
        return;
    }
    // The last-error record describes the most recent call, so it is read
    // before any other Node-API call overwrites it.
    const napi_extended_error_info* info = nullptr;
    std::string message = "Error in native callback";
    if (napi_get_last_error_info(env, &info) == napi_ok && info != nullptr && info->error_message != nullptr) {
        message = info->error_message;
    }
    bool pending = false;
    if (status == napi_pending_exception ||
        (napi_is_exception_pending(env, &pending) == napi_ok && pending)) {
        throw PendingException();
    }
    throw NodeApiFailure(status, message);
}

}  // namespace sorvik::binding
