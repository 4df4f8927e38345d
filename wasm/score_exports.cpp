// The scoring functions of the WebAssembly build: the edit counts of words
// and characters of one pair, as UTF-8 texts split here or as interned token
// ids. Result part 0 holds the twelve counts (hits, substitutions,
// deletions, insertions, reference and hypothesis length of the words, then
// of the characters) as doubles, part 1 the word steps (0 match,
// 1 substitution, 2 deletion, 3 insertion) when asked for.

#include <cstdint>
#include <string_view>
#include <vector>

#include "score/error_rate_alignment.hpp"
#include "score/error_rate_tokens.hpp"
#include "wasm/buffers.hpp"
#include "wasm/failure.hpp"

namespace sorvik::wasm {

namespace {

void add_counts(std::vector<double>& out, const score::EditCounts& c, std::size_t m, std::size_t n) {
    out.insert(out.end(),
               {static_cast<double>(c.hits), static_cast<double>(c.substitutions), static_cast<double>(c.deletions),
                static_cast<double>(c.insertions), static_cast<double>(m), static_cast<double>(n)});
}

void score_pair(const std::int32_t* ref_words, std::size_t ref_word_count, const std::int32_t* hyp_words,
                std::size_t hyp_word_count, const std::int32_t* ref_characters, std::size_t ref_character_count,
                const std::int32_t* hyp_characters, std::size_t hyp_character_count, bool alignment) {
    const score::EditScript words =
        score::align_tokens(ref_words, ref_word_count, hyp_words, hyp_word_count, alignment);
    const score::EditScript characters =
        score::align_tokens(ref_characters, ref_character_count, hyp_characters, hyp_character_count, false);
    std::vector<double> counts;
    add_counts(counts, words.counts, ref_word_count, hyp_word_count);
    add_counts(counts, characters.counts, ref_character_count, hyp_character_count);
    set_result(0, counts);
    set_result(1, words.ops);
}

}  // namespace

}  // namespace sorvik::wasm

SORVIK_WEB_EXPORT("sorvik_score_texts")
int sorvik_score_texts(const char* ref, std::size_t ref_bytes, const char* hyp, std::size_t hyp_bytes, int alignment) {
    using namespace sorvik;
    return wasm::guarded_call([&] {
        score::WordIds ids;
        const score::TextTokens r = score::text_tokens(std::string_view(ref, ref_bytes), ids);
        const score::TextTokens h = score::text_tokens(std::string_view(hyp, hyp_bytes), ids);
        wasm::score_pair(r.words.data(), r.words.size(), h.words.data(), h.words.size(), r.characters.data(),
                         r.characters.size(), h.characters.data(), h.characters.size(), alignment != 0);
    });
}

SORVIK_WEB_EXPORT("sorvik_score_token_ids")
int sorvik_score_token_ids(const std::int32_t* ref_words, std::size_t ref_word_count, const std::int32_t* hyp_words,
                           std::size_t hyp_word_count, const std::int32_t* ref_characters,
                           std::size_t ref_character_count, const std::int32_t* hyp_characters,
                           std::size_t hyp_character_count, int alignment) {
    using namespace sorvik;
    return wasm::guarded_call([&] {
        wasm::score_pair(ref_words, ref_word_count, hyp_words, hyp_word_count, ref_characters, ref_character_count,
                         hyp_characters, hyp_character_count, alignment != 0);
    });
}
