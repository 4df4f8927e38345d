// The failure edge (call_guard.hpp): error classification and the throw into
// JavaScript. node-addon-api is included only to recognise its Napi::Error,
// which the tools binary's entry points may throw.
#include "binding/edge/call_guard.hpp"

#include <napi.h>

namespace sorvik::binding::edge {

namespace {

bool exception_pending(napi_env env) noexcept {
    bool pending = false;
    // When even this query fails the environment is unusable: treat it as
    // pending so that nothing more is attempted.
    return napi_is_exception_pending(env, &pending) != napi_ok || pending;
}

bool is_type_error_status(napi_status status) noexcept {
    return status == napi_object_expected || status == napi_string_expected || status == napi_number_expected ||
           status == napi_boolean_expected;
}

enum class ErrorKind { ERROR, TYPE_ERROR, RANGE_ERROR };

void throw_new(napi_env env, const char* text, ErrorKind kind) noexcept {
    if (exception_pending(env)) {
        return;
    }
    napi_value message = nullptr;
    napi_value error = nullptr;
    if (napi_create_string_utf8(env, text, NAPI_AUTO_LENGTH, &message) != napi_ok) {
        return;
    }
    napi_status made = napi_ok;
    switch (kind) {
        case ErrorKind::TYPE_ERROR: made = napi_create_type_error(env, nullptr, message, &error); break;
        case ErrorKind::RANGE_ERROR: made = napi_create_range_error(env, nullptr, message, &error); break;
        case ErrorKind::ERROR: made = napi_create_error(env, nullptr, message, &error); break;
    }
    if (made == napi_ok) {
        napi_throw(env, error);
    }
}

}  // namespace

void check(napi_env env, napi_status status) {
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
    if (status == napi_pending_exception || (napi_is_exception_pending(env, &pending) == napi_ok && pending)) {
        throw PendingException();
    }
    throw NodeApiFailure(status, message);
}

void throw_as_javascript(napi_env env, std::exception_ptr failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const PendingException&) {
        // Already pending: it reaches the caller unchanged.
    } catch (const NodeApiFailure& f) {
        throw_new(env, f.what(), is_type_error_status(f.status()) ? ErrorKind::TYPE_ERROR : ErrorKind::ERROR);
    } catch (const TypeFailure& f) {
        throw_new(env, f.what(), ErrorKind::TYPE_ERROR);
    } catch (const RangeFailure& f) {
        throw_new(env, f.what(), ErrorKind::RANGE_ERROR);
    } catch (const Napi::Error& e) {
        // Thrown with the raw call: ThrowAsJavaScriptException answers a
        // failed throw (the environment is being torn down) by building and
        // throwing yet another error, which must not leave this function.
        if (!exception_pending(env)) {
            try {
                napi_throw(env, e.Value());
            } catch (...) {}
        }
    } catch (const std::exception& e) {
        throw_new(env, e.what(), ErrorKind::ERROR);
    } catch (...) {
        throw_new(env, "Unknown native exception", ErrorKind::ERROR);
    }
}

}  // namespace sorvik::binding::edge
