// The guard's question (result_judge.hpp).
#include "binding/sorvik_native/result_judge.hpp"

#include "binding/sorvik_native/embedded_scripts.hpp"
#include "binding/sorvik_native/js_values.hpp"

namespace sorvik::binding::native {

using edge::check;

namespace {

// The own property that marks the package guard's question
// (RESULT_JUDGE_MARK of lib/matrix-guard.js).
constexpr const char* RESULT_JUDGE_MARK = "sorvikNativeResultJudge";

// The guard leaves unjudged a result of at most this many heap bytes
// (UNJUDGED_RESULT_BYTES of lib/matrix-guard.js).
constexpr double UNJUDGED_RESULT_BYTES = 256.0 * 1024;

// More than the heap bytes the guard counts for such a result: every array
// (each row, and the outer array as one more) an object of 32 bytes, a store
// header of 16 and 8 bytes per cell, three times over for the room lost to
// page packing and large-object chunks (at most a little over half), plus 48
// bytes per array token. A result under UNJUDGED_RESULT_BYTES by this count is one the guard
// would leave unjudged.
constexpr double bytes_above(double ref_tokens, double hyp_tokens, double planes, double array_tokens) {
    const double rows = hyp_tokens + 1;
    const double cols = ref_tokens + 1;
    const double row_bytes = 3 * (48 + 8 * cols);
    const double outer_bytes = 3 * (48 + 8 * rows);
    return planes * (rows * row_bytes + outer_bytes) + 48 * array_tokens;
}

// Two arrays of at most TOKEN_SHORT_LENGTH elements make a result the guard
// leaves unjudged, so the module reads them without asking first (from_js.cpp).
static_assert(bytes_above(TOKEN_SHORT_LENGTH, TOKEN_SHORT_LENGTH, 2, 2 * TOKEN_SHORT_LENGTH) <= UNJUDGED_RESULT_BYTES);

}  // namespace

ResultJudge::ResultJudge(napi_env env, napi_value receiver, std::size_t planes) : env_(env), planes_(planes) {
    napi_valuetype type = napi_undefined;
    check(env, napi_typeof(env, receiver, &type));
    if (type == napi_function) receiver_ = receiver;
}

napi_value ResultJudge::judge() const {
    if (!mark_checked_) {
        mark_checked_ = true;
        // Only the guard's question, marked by an own property, is asked: a
        // function the module is merely called on is never called. Looked
        // at only when there is something to ask, so that a small call
        // makes no property key.
        napi_value mark = nullptr;
        check(env_, napi_create_string_utf8(env_, RESULT_JUDGE_MARK, NAPI_AUTO_LENGTH, &mark));
        bool marked = false;
        check(env_, napi_has_own_property(env_, receiver_, mark, &marked));
        if (!marked) receiver_ = nullptr;
    }
    return receiver_;
}

void ResultJudge::result(std::size_t ref_tokens, std::size_t hyp_tokens, std::size_t planes,
                         std::size_t array_tokens) const {
    if (receiver_ == nullptr ||
        bytes_above(static_cast<double>(ref_tokens), static_cast<double>(hyp_tokens), static_cast<double>(planes),
                    static_cast<double>(array_tokens)) <= UNJUDGED_RESULT_BYTES) {
        return;
    }
    call(ref_tokens, hyp_tokens, planes, array_tokens);
}

void ResultJudge::before_reading(std::size_t ref_tokens, std::size_t hyp_tokens, std::size_t array_tokens) const {
    if (planes_ != 0) {
        result(ref_tokens, hyp_tokens, planes_, array_tokens);
    }
}

void ResultJudge::reading(std::size_t tokens_read) const {
    if (receiver_ != nullptr) {
        call(0, 0, 0, tokens_read);
    }
}

void ResultJudge::call(std::size_t ref_tokens, std::size_t hyp_tokens, std::size_t planes,
                       std::size_t array_tokens) const {
    if (judge() == nullptr) return;
    HandleScope scope(env_);
    const napi_value arguments[] = {
        number_value(env_, static_cast<double>(ref_tokens)), number_value(env_, static_cast<double>(hyp_tokens)),
        number_value(env_, static_cast<double>(planes)), number_value(env_, static_cast<double>(array_tokens))};
    call_function(env_, receiver_, 4, arguments);
}

}  // namespace sorvik::binding::native
