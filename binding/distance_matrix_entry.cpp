// The two matrix functions: one procedure that differs only in the cost-model
// name it passes.

#include "../matrix/distance_matrix.hpp"
#include "call_guard.hpp"
#include "entry_points.hpp"
#include "environment_data.hpp"
#include "matrix_to_js.hpp"
#include "token_conversion.hpp"

namespace sorvik::binding {

namespace {

// Reads ref, then hyp, then (only when at least three arguments were passed)
// the backtrace flag, which must be a boolean: there is no truthiness
// conversion, so an explicit undefined fails. Nothing is computed before all
// arguments are read, and nothing is handed back before the computation ends:
// rows reach JavaScript chunk by chunk while the matrix is filled, but the
// caller only sees them once the last row is done.
napi_value distance_matrix_call(const Napi::CallbackInfo& info, const char* cost_model) {
    const napi_env env = info.Env();
    return guarded_call(env, [&]() -> napi_value {
        EnvironmentData& data = environment_data(env);
        const ScratchBuffer scratch(env, data);
        const TokenIds tokens = to_token_ids(env, info[0], info[1], data, scratch);
        bool backtrace = false;
        if (info.Length() >= 3) {
            check(env, napi_get_value_bool(env, info[2], &backtrace));
        }
        DistanceRowFiller filler(tokens, cost_model_from_name(cost_model), backtrace);
        const JsMatrices matrices = distance_matrices_to_js(env, data, scratch, filler);
        if (!backtrace) {
            return matrices.score;
        }
        napi_value result = nullptr;
        check(env, napi_create_object(env, &result));
        check(env, napi_set_named_property(env, result, "scoreMatrix", matrices.score));
        check(env, napi_set_named_property(env, result, "backtraceMatrix", matrices.backtrace));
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
