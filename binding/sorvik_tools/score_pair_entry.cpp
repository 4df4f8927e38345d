// scoreTexts(ref, hyp, counts, alignment) and scoreTokenIds(refWords,
// hypWords, refCharacters, hypCharacters, counts, alignment): the edit counts
// of words and characters of one pair, written into `counts` (a Float64Array
// of 12: hits, substitutions, deletions, insertions, reference length and
// hypothesis length of the words, then the same of the characters); with
// `alignment` true the result is a Uint8Array of the word steps (0 match,
// 1 substitution, 2 deletion, 3 insertion), else undefined. One call does the
// whole pair, so a value crosses the boundary once each way.

#include <napi.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "binding/edge/call_guard.hpp"
#include "binding/sorvik_tools/entry_points.hpp"
#include "binding/sorvik_tools/typed_values.hpp"
#include "score/error_rate_alignment.hpp"
#include "score/error_rate_tokens.hpp"

namespace sorvik::binding::tools {

using edge::TypeFailure;

namespace {

constexpr std::size_t COUNTS_LENGTH = 12;

double* counts_of(const Napi::Value& value) {
    if (!value.IsTypedArray() || value.As<Napi::TypedArray>().TypedArrayType() != napi_float64_array ||
        value.As<Napi::Float64Array>().ElementLength() < COUNTS_LENGTH) {
        throw TypeFailure("counts must be a Float64Array of 12 elements");
    }
    return value.As<Napi::Float64Array>().Data();
}

bool flag_of(const Napi::Value& value) {
    if (!value.IsBoolean()) throw TypeFailure("alignment must be a boolean");
    return value.As<Napi::Boolean>().Value();
}

void write_counts(double* out, const score::EditCounts& c, std::size_t m, std::size_t n) {
    out[0] = static_cast<double>(c.hits);
    out[1] = static_cast<double>(c.substitutions);
    out[2] = static_cast<double>(c.deletions);
    out[3] = static_cast<double>(c.insertions);
    out[4] = static_cast<double>(m);
    out[5] = static_cast<double>(n);
}

// Scores both levels; reads every argument before any work.
napi_value score_pair(Napi::Env env, Int32Elements ref_words, Int32Elements hyp_words, Int32Elements ref_characters,
                      Int32Elements hyp_characters, double* counts, bool alignment) {
    const score::EditScript words =
        score::align_tokens(ref_words.data, ref_words.size, hyp_words.data, hyp_words.size, alignment);
    const score::EditScript characters =
        score::align_tokens(ref_characters.data, ref_characters.size, hyp_characters.data, hyp_characters.size, false);
    write_counts(counts, words.counts, ref_words.size, hyp_words.size);
    write_counts(counts + 6, characters.counts, ref_characters.size, hyp_characters.size);
    if (!alignment) return env.Undefined();
    Napi::Uint8Array steps = Napi::Uint8Array::New(env, words.ops.size());
    std::transform(words.ops.begin(), words.ops.end(), steps.Data(),
                   [](score::EditOp op) { return static_cast<std::uint8_t>(op); });
    return steps;
}

}  // namespace

napi_value score_texts(const Napi::CallbackInfo& info) {
    const std::string ref = utf8_string(info[0], "ref");
    const std::string hyp = utf8_string(info[1], "hyp");
    double* counts = counts_of(info[2]);
    const bool alignment = flag_of(info[3]);
    score::WordIds ids;
    score::TextTokens r = score::text_tokens(ref, ids);
    score::TextTokens h = score::text_tokens(hyp, ids);
    return score_pair(info.Env(), {r.words.data(), r.words.size()}, {h.words.data(), h.words.size()},
                      {r.characters.data(), r.characters.size()}, {h.characters.data(), h.characters.size()}, counts,
                      alignment);
}

napi_value score_token_ids(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    const Int32Elements ref_words = int32_elements(env, info[0], "refWords");
    const Int32Elements hyp_words = int32_elements(env, info[1], "hypWords");
    const Int32Elements ref_characters = int32_elements(env, info[2], "refCharacters");
    const Int32Elements hyp_characters = int32_elements(env, info[3], "hypCharacters");
    double* counts = counts_of(info[4]);
    const bool alignment = flag_of(info[5]);
    return score_pair(info.Env(), ref_words, hyp_words, ref_characters, hyp_characters, counts, alignment);
}

}  // namespace sorvik::binding::tools
