// The three exported functions: read the arguments, run the computation,
// build the result; linear in the arguments and the result, plus the
// computation's own cost.
#include "binding/sorvik_native/entry_points.hpp"

#include "beam/beam_search.hpp"
#include "binding/edge/call_guard.hpp"
#include "binding/sorvik_native/environment.hpp"
#include "binding/sorvik_native/from_js.hpp"
#include "binding/sorvik_native/js_values.hpp"
#include "binding/sorvik_native/result_judge.hpp"
#include "binding/sorvik_native/to_js.hpp"

namespace sorvik::binding::native {

using beam::AlignmentInput;
using beam::beam_search;
using edge::check;
using edge::guarded_call;
using matrix::CostModel;
using matrix::DistanceRowFiller;
using matrix::TokenIds;

namespace {

constexpr std::int32_t DEFAULT_BEAM_SIZE = 100;

// The arguments of the current call; a position beyond those passed reads as
// undefined.
template <std::size_t N>
struct Arguments {
    napi_value values[N] = {};
    std::size_t count = N;
    napi_value receiver = nullptr;
    void* data = nullptr;

    Arguments(napi_env env, napi_callback_info info) {
        check(env, napi_get_cb_info(env, info, &count, values, &receiver, &data));
        for (std::size_t k = count; k < N; ++k) {
            values[k] = undefined_value(env);
        }
    }
};

// The matrices a call asks for, 1 or 2, or 0 when its third argument is no
// boolean (the call then fails once the tokens are read). Runs no user code.
std::size_t planes_asked(napi_env env, std::size_t count, napi_value flag) {
    if (count < 3) {
        return 1;
    }
    napi_valuetype type = napi_undefined;
    check(env, napi_typeof(env, flag, &type));
    if (type != napi_boolean) {
        return 0;
    }
    return bool_value(env, flag) ? 2 : 1;
}

// Reads ref, then hyp, then (only when at least three arguments were passed)
// the backtrace flag, which must be a boolean: there is no truthiness
// conversion, so an explicit undefined fails. Nothing is computed before all
// arguments are read (a matrix with an array longer than a result may hold
// is then refused, see check_matrix_shape, and the package's guard, when it
// is the receiver, is asked about the lengths read: ResultJudge), and
// nothing is handed back before the computation
// ends: rows reach JavaScript chunk by chunk while the matrix is filled, but
// the caller only sees them once the last row is done.
napi_value distance_matrix_call(napi_env env, napi_callback_info info, CostModel model) {
    return guarded_call(env, [&]() -> napi_value {
        const Arguments<3> arguments(env, info);
        EnvironmentData& data = *static_cast<EnvironmentData*>(arguments.data);
        const ScratchBuffer scratch(env, data);
        const ResultJudge judge(env, arguments.receiver, planes_asked(env, arguments.count, arguments.values[2]));
        TokenIdsLease lease(data);
        const TokenIds& tokens = lease.tokens();
        std::size_t array_tokens = 0;
        read_token_ids(env, arguments.values[0], arguments.values[1], data, scratch, judge, lease.tokens(),
                       array_tokens);
        const bool backtrace = arguments.count >= 3 && bool_value(env, arguments.values[2]);
        judge.result(tokens.ref.size(), tokens.hyp.size(), backtrace ? 2 : 1, array_tokens);
        check_matrix_shape(tokens.ref.size(), tokens.hyp.size());
        DistanceRowFiller filler(tokens, model, backtrace);
        const JsMatrices matrices = distance_matrices_to_js(env, data, scratch, filler);
        return backtrace ? matrices_object(env, matrices) : matrices.score;
    });
}

}  // namespace

napi_value compute_levenshtein_distance_matrix(napi_env env, napi_callback_info info) {
    return distance_matrix_call(env, info, CostModel::LEVENSHTEIN);
}

napi_value compute_sorvik_distance_matrix(napi_env env, napi_callback_info info) {
    return distance_matrix_call(env, info, CostModel::SORVIK);
}

// The beam size is read first, and only when a second argument was passed: an
// explicit undefined is no number and fails. Its sign is the search's concern.
napi_value sorvik_beam_search(napi_env env, napi_callback_info info) {
    return guarded_call(env, [&]() -> napi_value {
        const Arguments<2> arguments(env, info);
        EnvironmentData& data = *static_cast<EnvironmentData*>(arguments.data);
        const std::int32_t beam_size = arguments.count >= 2 ? int32_value(env, arguments.values[1]) : DEFAULT_BEAM_SIZE;
        AlignmentInput input;
        {
            const ScratchBuffer scratch(env, data);
            input = read_alignment_input(env, arguments.values[0], data, scratch);
        }
        return segment_ends_to_js(env, data, beam_search(input, beam_size));
    });
}

}  // namespace sorvik::binding::native
