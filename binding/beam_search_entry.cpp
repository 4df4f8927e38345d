#include <stdexcept>

#include "call_guard.hpp"
#include "entry_points.hpp"

namespace sorvik::binding {

Napi::Value sorvik_beam_search(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    return Napi::Value(env, guarded_call(env, []() -> napi_value {
                           throw std::runtime_error("not implemented");
                       }));
}

}  // namespace sorvik::binding
