/*
 * Builds the nested result array element by element, with each row's handles confined to one pass
 * of the loop.
 */
#include "segment_ends_to_js.hpp"

#include "js_values.hpp"

namespace sorvik::binding {

napi_value segment_ends_to_js(napi_env env, const std::vector<SegmentEnd>& ends) {
    napi_value rows = nullptr;
    check(env, napi_create_array_with_length(env, ends.size(), &rows));
    for (std::size_t i = 0; i < ends.size(); ++i) {
        HandleScope scope(env);
        const SegmentEnd& end = ends[i];
        napi_value row = nullptr;
        check(env, napi_create_array_with_length(env, 3, &row));
        // The indices become doubles so that one loop can write all three cells; indices 3 and 5
        // with cost 1.5 give [3, 5, 1.5].
        const double cells[3] = {static_cast<double>(end.hyp_idx), static_cast<double>(end.ref_idx), end.cost};
        for (std::uint32_t c = 0; c < 3; ++c) {
            napi_value number = nullptr;
            check(env, napi_create_double(env, cells[c], &number));
            check(env, napi_set_element(env, row, c, number));
        }
        // Storing the row in the outer array keeps it alive once the scope closes.
        check(env, napi_set_element(env, rows, static_cast<std::uint32_t>(i), row));
    }
    return rows;
}

}  // namespace sorvik::binding
