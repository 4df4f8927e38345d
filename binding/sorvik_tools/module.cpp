// Registration of the package's tools binary: sets its functions (scoring,
// distances, alignment preparation) on the exports object of every
// environment that loads it. Each entry point lives in its own file beside
// this one and runs behind the same failure edge as the module's.

#include <napi.h>

#include "binding/sorvik_tools/entry_points.hpp"

namespace sorvik::binding::tools {

namespace {

using EntryPoint = Napi::Value (*)(const Napi::CallbackInfo&);

struct Export {
    const char* name;
    EntryPoint entry;
};

// In the order the properties are set. Add one row per exported function.
constexpr Export EXPORTS[] = {
    {"levenshteinDistance", levenshtein_distance},
    {"levenshteinDistanceOfIds", levenshtein_distance_of_ids},
    {"levenshteinDistances", levenshtein_distances},
    {"scoreTexts", score_texts},
    {"scoreTokenIds", score_token_ids},
    {"findOptimalCells", find_optimal_cells},
    {"findWordAlignedNodes", find_word_aligned_nodes},
    {"alignDelimited", align_delimited},
};

}  // namespace

}  // namespace sorvik::binding::tools

static Napi::Object init_tools(Napi::Env env, Napi::Object exports) {
    for (const sorvik::binding::tools::Export& e : sorvik::binding::tools::EXPORTS) {
        exports.Set(e.name, Napi::Function::New(env, e.entry));
    }
    return exports;
}

NODE_API_MODULE(sorvik_tools, init_tools)
