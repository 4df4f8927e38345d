// The two matrix functions: one procedure that differs only in the cost-model
// name it passes.

#include "../matrix/distance_matrix.hpp"
#include "call_guard.hpp"
#include "entry_points.hpp"
#include "matrix_to_js.hpp"
#include "token_conversion.hpp"

namespace sorvik::binding {

namespace {

// Reads ref, then hyp, then (only when at least three arguments were passed)
// the backtrace flag, which must be a boolean: there is no truthiness
// conversion, so an explicit undefined fails. Nothing is computed before all
// arguments are read, and nothing is handed back before the computation ends.
napi_value distance_matrix_call(const Napi::CallbackInfo& info, const char* cost_model) {
    const napi_env env = info.Env();
    return guarded_call(env, [&]() -> napi_value {
        const TokenSequence ref = to_token_sequence(env, info[0]);
        const TokenSequence hyp = to_token_sequence(env, info[1]);
        bool backtrace = false;
        if (info.Length() >= 3) {
            check(env, napi_get_value_bool(env, info[2], &backtrace));
        }
        const DistanceMatrices matrices = compute_distance_matrix(ref, hyp, cost_model, backtrace);
        if (!backtrace) {
            return matrix_to_js(env, matrices.score_matrix);
        }
        napi_value result = nullptr;
        check(env, napi_create_object(env, &result));
        check(env, napi_set_named_property(env, result, "scoreMatrix", matrix_to_js(env, matrices.score_matrix)));
        check(env, napi_set_named_property(env, result, "backtraceMatrix",
                                           matrix_to_js(env, matrices.backtrace_matrix)));
        return result;
    });
}

}  // namespace

Napi::Value compute_levenshtein_distance_matrix(const Napi::CallbackInfo& info) {
    return Napi::Value(info.Env(), distance_matrix_call(info, "levenshtein"));
}

Napi::Value compute_sorvik_distance_matrix(const Napi::CallbackInfo& info) {
    return Napi::Value(info.Env(), distance_matrix_call(info, "sorvik"));
}

}  // namespace sorvik::binding
