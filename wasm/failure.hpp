#pragma once

// The WebAssembly build's failure edge: every exported function runs its body
// through guarded_call, which turns whatever the body throws into a failure
// record (a message and a kind) that the JavaScript side reads and throws
// as the matching error. No exception ever leaves the module. Constant cost
// per call.

#include <exception>
#include <string>

// Exported under its own name; the list of exports is the set of functions
// so marked.
#define SORVIK_WEB_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace sorvik::wasm {

// The kind of JavaScript error a failure becomes.
enum class FailureKind : int { ERROR = 1, TYPE_ERROR = 2, RANGE_ERROR = 3 };

// A failure that names the JavaScript error it becomes; every other
// std::exception becomes an Error with its message, as at the Node-API edge.
class WebFailure : public std::exception {
public:
    WebFailure(FailureKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    FailureKind kind() const noexcept { return kind_; }

private:
    FailureKind kind_;
    std::string message_;
};

// Records the failure that ended a call; returns its kind as a number.
int record_failure(std::exception_ptr failure) noexcept;

// Runs one exported call: 0 when the body returns, the failure's kind (see
// FailureKind) when it throws.
template <typename Body>
int guarded_call(Body&& body) noexcept {
    try {
        body();
        return 0;
    } catch (...) {
        return record_failure(std::current_exception());
    }
}

}  // namespace sorvik::wasm
