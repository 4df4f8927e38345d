// Entry point findWordAlignedNodes(ref, hyp): the backtrace nodes that follow
// the word alignment of two delimited texts, as one flat Int32Array of
// (hypothesis index, reference index) pairs.

#include <napi.h>

#include <string>

#include "binding/edge/call_guard.hpp"
#include "binding/sorvik_tools/entry_points.hpp"
#include "binding/sorvik_tools/typed_values.hpp"
#include "prepare/word_aligned_nodes.hpp"

namespace sorvik::binding::tools {

napi_value find_word_aligned_nodes(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    const std::u32string ref = code_points(info[0], "ref");
    const std::u32string hyp = code_points(info[1], "hyp");
    return to_int32_array(env, prepare::find_word_aligned_nodes(ref, hyp));
}

}  // namespace sorvik::binding::tools
