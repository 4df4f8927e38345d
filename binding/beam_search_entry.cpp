#include "../beam/beam_search.hpp"
#include "call_guard.hpp"
#include "entry_points.hpp"
#include "js_values.hpp"
#include "parse_alignment_input.hpp"
#include "segment_ends_to_js.hpp"

namespace sorvik::binding {

namespace {

constexpr std::int32_t DEFAULT_BEAM_SIZE = 100;

}  // namespace

// The beam size is read first, and only when a second argument was passed: an
// explicit undefined is no number and fails. Its sign is the search's concern.
Napi::Value sorvik_beam_search(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    return Napi::Value(env, guarded_call(env, [&]() -> napi_value {
                           const napi_value input = info[0];
                           std::int32_t beam_size = DEFAULT_BEAM_SIZE;
                           if (info.Length() >= 2) {
                               beam_size = int32_value(env, info[1]);
                           }
                           const AlignmentInput alignment_input = parse_alignment_input(env, input);
                           return segment_ends_to_js(env, beam_search(alignment_input, beam_size));
                       }));
}

}  // namespace sorvik::binding
