/*
 * Copies the properties of one JavaScript object into native values. Each helper fetches a
 * property, converts it and closes its handle scope before the next is read, so handles do not add
 * up across properties. Derived counts and the length check come after all the reading, since they
 * work on the native copy.
 */
#include "parse_alignment_input.hpp"

#include "js_values.hpp"
#include "read_int_array.hpp"
#include "read_pair_set.hpp"
#include "utf8_to_code_points.hpp"

namespace sorvik::binding {

namespace {

std::u32string read_code_points(napi_env env, napi_value input, const char* name) {
    HandleScope scope(env);
    return utf8_to_code_points(utf8_text(env, named_property(env, input, name)));
}

std::int32_t read_int(napi_env env, napi_value input, const char* name) {
    HandleScope scope(env);
    return int32_value(env, named_property(env, input, name));
}

std::vector<std::int32_t> read_ints(napi_env env, napi_value input, const char* name) {
    HandleScope scope(env);
    return read_int_array(env, named_property(env, input, name));
}

PairKeySet read_pairs(napi_env env, napi_value input, const char* name) {
    HandleScope scope(env);
    return read_pair_set(env, named_property(env, input, name));
}

}  // namespace

// A lookup can run a user's getter, so the order is visible from outside: when both hyp and
// refMaxIndex are bad, the error for hyp is the one raised. Moving a line changes which error a
// caller sees.
AlignmentInput parse_alignment_input(napi_env env, napi_value input) {
    AlignmentInput in;
    in.ref = read_code_points(env, input, "ref");
    in.hyp = read_code_points(env, input, "hyp");
    in.ref_max_idx = read_int(env, input, "refMaxIndex");
    in.hyp_max_idx = read_int(env, input, "hypMaxIndex");
    in.ref_char_types = read_ints(env, input, "refCharTypes");
    in.hyp_char_types = read_ints(env, input, "hypCharTypes");
    in.ref_index_map = read_ints(env, input, "refIndexMap");
    in.hyp_index_map = read_ints(env, input, "hypIndexMap");
    in.backtrace_node_set = read_pairs(env, input, "backtraceNodeSet");
    in.unambiguous_matches = read_pairs(env, input, "unambiguousMatches");
    in.ref_mapped_prefix = mapped_prefix_counts(in.ref_index_map);
    in.hyp_mapped_prefix = mapped_prefix_counts(in.hyp_index_map);
    // Checked last, so a property that cannot be read is reported before mismatched lengths are.
    check_alignment_lengths(in);
    return in;
}

}  // namespace sorvik::binding
