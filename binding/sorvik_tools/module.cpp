// Registration of the package's tools binary: sets its functions (scoring,
// distances, alignment preparation) on the exports object of every
// environment that loads it, behind the same failure edge as the calls, as
// the module's own registration does. Each entry point lives in its own file
// beside this one. Constant cost.

#include <napi.h>

#include "binding/edge/call_guard.hpp"
#include "binding/sorvik_tools/entry_points.hpp"

namespace sorvik::binding::tools {

using edge::check;
using edge::guarded_call;

namespace {

using EntryPoint = napi_value (*)(const Napi::CallbackInfo&);

// The Node-API callback of `entry`: the entry point and the reading of the
// call's arguments (which the host may refuse) run behind the failure edge,
// so that whatever they throw reaches the caller as a JavaScript exception.
template <EntryPoint entry>
napi_value callback(napi_env env, napi_callback_info info) noexcept {
    return guarded_call(env, [&]() -> napi_value { return entry(Napi::CallbackInfo(env, info)); });
}

struct Export {
    const char* name;
    napi_callback entry;
};

// In the order the properties are set. Add one row per exported function.
constexpr Export EXPORTS[] = {
    {"levenshteinDistance", callback<levenshtein_distance>},
    {"levenshteinDistanceOfIds", callback<levenshtein_distance_of_ids>},
    {"levenshteinDistances", callback<levenshtein_distances>},
    {"scoreTexts", callback<score_texts>},
    {"scoreTokenIds", callback<score_token_ids>},
    {"findOptimalCells", callback<find_optimal_cells>},
    {"findWordAlignedNodes", callback<find_word_aligned_nodes>},
    {"alignDelimited", callback<align_delimited>},
};

// Each function is created without a name and set on exports by ordinary
// assignment. A failure stops here: it is thrown into the loading code and
// no exports are returned.
napi_value init_tools(napi_env env, napi_value exports) {
    return guarded_call(env, [&]() -> napi_value {
        for (const Export& e : EXPORTS) {
            napi_value function = nullptr;
            check(env, napi_create_function(env, nullptr, NAPI_AUTO_LENGTH, e.entry, nullptr, &function));
            check(env, napi_set_named_property(env, exports, e.name, function));
        }
        return exports;
    });
}

}  // namespace

}  // namespace sorvik::binding::tools

NAPI_MODULE(sorvik_tools, sorvik::binding::tools::init_tools)
