// The shared bit-parallel column step against the plain recurrence: on
// plain words of 64 and 16 rows and on vectors of them (each element its own
// pair), every column's bottom value (unit costs) or longest common
// subsequence (insertions and deletions) must be the plain one; across
// several words, the carries must give every cell's vertical difference and
// the walk bits their definitions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "score/bit_parallel_step.hpp"

namespace sorvik::score {
namespace {

using Tokens = std::vector<int>;
using Table = std::vector<std::vector<int>>;

// d[i][j]: unit-cost distance (or, with lcs, the longest common
// subsequence) of the first i pattern tokens and the first j text tokens.
Table plain_table(const Tokens& pattern, const Tokens& text, bool lcs) {
    const std::size_t m = pattern.size();
    const std::size_t n = text.size();
    Table d(m + 1, std::vector<int>(n + 1, 0));
    for (std::size_t i = 0; i <= m; ++i) d[i][0] = lcs ? 0 : static_cast<int>(i);
    for (std::size_t j = 0; j <= n; ++j) d[0][j] = lcs ? 0 : static_cast<int>(j);
    for (std::size_t i = 1; i <= m; ++i) {
        for (std::size_t j = 1; j <= n; ++j) {
            const bool same = pattern[i - 1] == text[j - 1];
            if (lcs) {
                d[i][j] = same ? d[i - 1][j - 1] + 1 : std::max(d[i - 1][j], d[i][j - 1]);
            } else {
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
            }
        }
    }
    return d;
}

Tokens random_tokens(std::mt19937& random, std::size_t length, int alphabet) {
    std::uniform_int_distribution<int> token(0, alphabet - 1);
    Tokens out(length);
    for (int& t : out) t = token(random);
    return out;
}

// Elements of a word: one for a plain word.
template <typename Word>
constexpr std::size_t element_count() {
    if constexpr (std::is_integral_v<Word>) {
        return 1;
    } else {
        return sizeof(Word) / sizeof(Word{}[0]);
    }
}

template <typename Word>
std::uint64_t element(const Word& w, std::size_t k) {
    if constexpr (std::is_integral_v<Word>) {
        (void)k;
        return w;
    } else {
        return static_cast<std::uint64_t>(w[k]);
    }
}

template <typename Word>
void set_element(Word& w, std::size_t k, std::uint64_t value) {
    if constexpr (std::is_integral_v<Word>) {
        (void)k;
        w = static_cast<Word>(value);
    } else {
        w[k] = static_cast<std::remove_reference_t<decltype(w[0])>>(value);
    }
}

template <typename Word>
constexpr std::size_t rows_per_element() {
    return 8 * sizeof(Word) / element_count<Word>();
}

// One pair per element, patterns of 1..rows tokens, texts of 0..80 tokens,
// advanced together by WordColumn; each element checked after every token
// against the plain table, up to its own text's end.
template <typename Word, bool UNIT>
void check_word_column(std::uint32_t seed) {
    constexpr std::size_t LANES = element_count<Word>();
    constexpr std::size_t ROWS = rows_per_element<Word>();
    std::mt19937 random(seed);
    for (int round = 0; round < 200; ++round) {
        const int alphabet = 2 + round % 6;
        std::vector<Tokens> patterns;
        std::vector<Tokens> texts;
        std::vector<Table> tables;
        Word bottom{};
        Word rows{};
        std::size_t longest = 0;
        for (std::size_t l = 0; l < LANES; ++l) {
            const std::size_t m = std::uniform_int_distribution<std::size_t>(1, ROWS)(random);
            const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 80)(random);
            patterns.push_back(random_tokens(random, m, alphabet));
            texts.push_back(random_tokens(random, n, alphabet));
            tables.push_back(plain_table(patterns[l], texts[l], !UNIT));
            set_element(bottom, l, std::uint64_t{1} << (m - 1));
            set_element(rows, l, m);
            longest = std::max(longest, n);
        }
        WordColumn<Word> column;
        column.start(rows);
        for (std::size_t j = 0; j < longest; ++j) {
            Word eq{};
            for (std::size_t l = 0; l < LANES; ++l) {
                std::uint64_t mask = 0;
                for (std::size_t i = 0; j < texts[l].size() && i < patterns[l].size(); ++i) {
                    mask |= static_cast<std::uint64_t>(patterns[l][i] == texts[l][j]) << i;
                }
                set_element(eq, l, mask);
            }
            column.template step<UNIT>(eq, bottom);
            const Word value = column.template value<UNIT>();
            for (std::size_t l = 0; l < LANES; ++l) {
                if (j >= texts[l].size()) continue;
                const std::size_t m = patterns[l].size();
                const int expected = tables[l][m][j + 1];
                if (UNIT) {
                    ASSERT_EQ(element(value, l), static_cast<std::uint64_t>(expected))
                        << "round " << round << " lane " << l;
                } else {
                    const std::uint64_t keep = m == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1;
                    const int lcs = __builtin_popcountll(~element(value, l) & keep);
                    ASSERT_EQ(lcs, expected) << "round " << round << " lane " << l;
                }
            }
        }
    }
}

TEST(BitParallelStep, PlainWordsFollowTheRecurrence) {
    check_word_column<std::uint64_t, true>(1);
    check_word_column<std::uint64_t, false>(2);
    check_word_column<std::uint16_t, true>(3);
    check_word_column<std::uint16_t, false>(4);
}

#if defined(__GNUC__) || defined(__clang__)
typedef std::uint64_t U64x4 __attribute__((vector_size(32)));
typedef std::uint16_t U16x16 __attribute__((vector_size(32)));

TEST(BitParallelStep, VectorElementsFollowTheRecurrenceEachOnItsOwn) {
    check_word_column<U64x4, true>(5);
    check_word_column<U64x4, false>(6);
    check_word_column<U16x16, true>(7);
    check_word_column<U16x16, false>(8);
}
#endif

// The match masks of text token `token` on word w of a pattern.
std::uint64_t word_mask(const Tokens& pattern, std::size_t w, int token) {
    std::uint64_t eq = 0;
    for (std::size_t r = 0; r < 64 && 64 * w + r < pattern.size(); ++r) {
        eq |= static_cast<std::uint64_t>(pattern[64 * w + r] == token) << r;
    }
    return eq;
}

// Patterns of several 64-row words, each column stepped word by word with the
// carries passed down: every cell's vertical difference and walk bits (unit
// costs), or every bit of S (insertions and deletions), are checked against
// the plain table.
TEST(BitParallelStep, CarriesJoinWordsIntoOneColumn) {
    std::mt19937 random(9);
    for (const bool lcs : {false, true}) {
        for (const std::size_t m : {63, 64, 65, 128, 130, 200}) {
            for (int round = 0; round < 10; ++round) {
                const int alphabet = 2 + round % 4;
                const Tokens pattern = random_tokens(random, m, alphabet);
                const Tokens text = random_tokens(random, 1 + m / 2 + static_cast<std::size_t>(round) * 7, alphabet);
                const Table d = plain_table(pattern, text, lcs);
                const std::size_t words = (m + 63) / 64;
                std::vector<std::uint64_t> vp(words, ~std::uint64_t{0});
                std::vector<std::uint64_t> vn(words, 0);
                for (std::size_t j = 1; j <= text.size(); ++j) {
                    StepCarries<std::uint64_t> carries;
                    std::uint64_t carry = 0;
                    std::vector<WalkBits<std::uint64_t>> bits;
                    for (std::size_t w = 0; w < words; ++w) {
                        const std::uint64_t eq = word_mask(pattern, w, text[j - 1]);
                        if (lcs) {
                            // The carry out is what the word's bottom row gains.
                            const std::size_t bottom = std::min(64 * (w + 1), m);
                            const std::uint64_t gain = static_cast<std::uint64_t>(d[bottom][j] - d[bottom][j - 1]);
                            ASSERT_EQ(indel_step(eq, vp[w], carry), gain) << m << " " << w << " " << j;
                            ASSERT_EQ(carry, gain);
                        } else {
                            bits.push_back(walk_bits(eq, unit_step(eq, vp[w], vn[w], carries)));
                        }
                    }
                    for (std::size_t i = 1; i <= m; ++i) {
                        const std::size_t w = (i - 1) / 64;
                        const unsigned r = static_cast<unsigned>((i - 1) % 64);
                        const int up = d[i][j] - d[i - 1][j];
                        if (lcs) {
                            ASSERT_EQ((vp[w] >> r) & 1, static_cast<std::uint64_t>(up == 0))
                                << m << " " << i << " " << j;
                            continue;
                        }
                        ASSERT_EQ((vp[w] >> r) & 1, static_cast<std::uint64_t>(up == 1)) << m << " " << i << " " << j;
                        ASSERT_EQ((vn[w] >> r) & 1, static_cast<std::uint64_t>(up == -1)) << m << " " << i << " " << j;
                        const bool diagonal = pattern[i - 1] == text[j - 1] || d[i][j] != d[i - 1][j - 1];
                        ASSERT_EQ((bits[w].diagonal >> r) & 1, static_cast<std::uint64_t>(diagonal)) << m << " " << i;
                        ASSERT_EQ((bits[w].hp >> r) & 1, static_cast<std::uint64_t>(d[i][j] - d[i][j - 1] == 1))
                            << m << " " << i << " " << j;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace sorvik::score
