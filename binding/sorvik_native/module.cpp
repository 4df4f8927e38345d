// Registration: sets the three exported functions on the exports object of
// every environment (main thread or worker) that loads the module, behind
// the same failure edge as the calls. Constant cost; the helpers the
// functions use are compiled at their first call.
#include <node_api.h>

#include "binding/edge/call_guard.hpp"
#include "binding/sorvik_native/entry_points.hpp"
#include "binding/sorvik_native/environment.hpp"

namespace sorvik::binding::native {

using edge::check;
using edge::guarded_call;

namespace {

struct Export {
    const char* name;
    napi_callback entry;
};

// In the order the properties are set.
constexpr Export EXPORTS[] = {
    {"computeLevenshteinDistanceMatrix", compute_levenshtein_distance_matrix},
    {"computeSorvikDistanceMatrix", compute_sorvik_distance_matrix},
    {"sorvikBeamSearch", sorvik_beam_search},
};

// Each function is created without a name, bound to the registration's record
// (environment.hpp), and set on exports by ordinary assignment. A failure
// stops here: it is thrown into the loading code and no exports are
// returned.
napi_value init_module(napi_env env, napi_value exports) {
    return guarded_call(env, [&]() -> napi_value {
        EnvironmentData& data = install_environment_data(env);
        for (const Export& e : EXPORTS) {
            check(env, napi_set_named_property(env, exports, e.name, new_function(env, data, e.entry)));
        }
        return exports;
    });
}

}  // namespace

}  // namespace sorvik::binding::native

NAPI_MODULE(sorvik_native, sorvik::binding::native::init_module)
