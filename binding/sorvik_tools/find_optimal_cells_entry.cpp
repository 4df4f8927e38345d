// Entry point findOptimalCells(ref, hyp): the backtrace nodes and unambiguous
// matches of two delimited texts as flat Int32Arrays of (hypothesis index,
// reference index) pairs; the matrix itself never reaches JavaScript.

#include <napi.h>

#include <string>

#include "binding/edge/call_guard.hpp"
#include "binding/sorvik_tools/entry_points.hpp"
#include "binding/sorvik_tools/typed_values.hpp"
#include "prepare/optimal_cells.hpp"

namespace sorvik::binding::tools {

napi_value find_optimal_cells(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    const std::u32string ref = code_points(info[0], "ref");
    const std::u32string hyp = code_points(info[1], "hyp");
    const prepare::OptimalCells cells = prepare::find_optimal_cells(ref, hyp);
    Napi::Object result = Napi::Object::New(env);
    result.Set("backtraceNodes", to_int32_array(env, cells.backtrace_nodes));
    result.Set("unambiguousMatches", to_int32_array(env, cells.unambiguous_matches));
    result.Set("totalCost", Napi::Number::New(env, cells.total_cost));
    return result;
}

}  // namespace sorvik::binding::tools
