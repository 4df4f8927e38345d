// Registration: sets the three exported functions on the exports object of
// every environment (main thread or worker) that loads the module.

#include <napi.h>

#include "entry_points.hpp"
#include "environment_data.hpp"

namespace sorvik::binding {

namespace {

using EntryPoint = Napi::Value (*)(const Napi::CallbackInfo&);

struct Export {
    const char* name;
    EntryPoint entry;
};

// In the order the properties are set.
constexpr Export EXPORTS[] = {
    {"computeLevenshteinDistanceMatrix", compute_levenshtein_distance_matrix},
    {"computeSorvikDistanceMatrix", compute_sorvik_distance_matrix},
    {"sorvikBeamSearch", sorvik_beam_search},
};

}  // namespace

}  // namespace sorvik::binding

// Each function is created without a name and bound to a record pointing at
// its entry point, which a finalizer frees when the function is collected;
// it is then set on exports by ordinary assignment. A failure stops here and
// is thrown into the loading code. The environment's own data (see
// environment_data.hpp) is installed first.
static Napi::Object init_module(Napi::Env env, Napi::Object exports) {
    sorvik::binding::install_environment_data(env);
    for (const sorvik::binding::Export& e : sorvik::binding::EXPORTS) {
        exports.Set(e.name, Napi::Function::New(env, e.entry));
    }
    return exports;
}

NODE_API_MODULE(sorvik_native, init_module)
