// The failure record of the WebAssembly build; see failure.hpp.

#include "wasm/failure.hpp"

namespace sorvik::wasm {

namespace {

// The message of the last failure, valid until the next one.
std::string last_message;

}  // namespace

int record_failure(std::exception_ptr failure) noexcept {
    FailureKind kind = FailureKind::ERROR;
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const WebFailure& f) {
            kind = f.kind();
            last_message = f.what();
        } catch (const std::exception& e) {
            last_message = e.what();
        } catch (...) {
            last_message = "Unknown native exception";
        }
    } catch (...) {
        // No memory even for the message: the kind alone reaches JavaScript.
        last_message.clear();
    }
    return static_cast<int>(kind);
}

}  // namespace sorvik::wasm

// The message of the last failure as a NUL-terminated UTF-8 string.
SORVIK_WEB_EXPORT("sorvik_failure_message") const char* sorvik_failure_message() {
    return sorvik::wasm::last_message.c_str();
}
