#pragma once

// One fuzz case of the distances without a matrix: the bytes choose the cost
// model, a bound and a few pairs of token sequences; levenshtein_distance,
// the batch of levenshtein_distances and, where it applies,
// short_levenshtein_distance must all give the plain dynamic programme's
// result (bounded), and so must the banded passes that levenshtein_distance
// doubles, each called on its own with bounds around the distance. Throws
// std::logic_error on a disagreement.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "score/bit_parallel_lcs.hpp"
#include "score/bit_parallel_levenshtein.hpp"
#include "score/levenshtein_distance.hpp"
#include "score/levenshtein_distances.hpp"
#include "score/pattern_bits.hpp"
#include "test/fuzz/fuzz_bytes.hpp"

namespace sorvik::fuzz {

using matrix::CostModel;

// Small codes (the delimiters among them), codes that need the hashed
// masks, and the largest code.
inline const std::uint32_t DISTANCE_TOKENS[] = {'a', 'b', '<', '>', 0, 255, 256, 0x4E2D, 0x1F600, 0xFFFFFFFF};

// Tokens until the byte 0xFF or the end of the input, at most 300, so that
// patterns of several 64-token blocks occur; a byte 0xFE repeats the
// sequence so far, which makes long near-equal pairs.
inline std::vector<std::uint32_t> decode_distance_tokens(FuzzBytes& in) {
    std::vector<std::uint32_t> tokens;
    while (!in.empty() && tokens.size() < 300) {
        const std::uint8_t b = in.byte();
        if (b == 0xFF) break;
        if (b == 0xFE) {
            const std::size_t size = tokens.size();
            for (std::size_t k = 0; k < size && tokens.size() < 300; ++k) tokens.push_back(tokens[k]);
            continue;
        }
        tokens.push_back(DISTANCE_TOKENS[b % 10]);
    }
    return tokens;
}

inline std::size_t plain_distance(const std::vector<std::uint32_t>& ref, const std::vector<std::uint32_t>& hyp,
                                  CostModel model) {
    std::vector<std::size_t> row(ref.size() + 1);
    for (std::size_t j = 0; j <= ref.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= hyp.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= ref.size(); ++j) {
            const std::uint32_t r = ref[j - 1];
            const std::uint32_t h = hyp[i - 1];
            const bool delimiter = r == '<' || r == '>' || h == '<' || h == '>';
            const std::size_t s = r == h ? 0 : model == CostModel::LEVENSHTEIN ? 1 : delimiter ? 3 : 2;
            const std::size_t best = std::min({row[j] + 1, row[j - 1] + 1, diagonal + s});
            diagonal = row[j];
            row[j] = best;
        }
    }
    return row[ref.size()];
}

// One banded pass with bound k (at least the difference of the lengths):
// the distance when it is at most k, some value above k otherwise. The
// shorter side is the pattern, as levenshtein_distance makes it.
inline void check_band(const std::vector<std::uint32_t>& ref, const std::vector<std::uint32_t>& hyp, CostModel model,
                       std::size_t exact, std::size_t k) {
    const std::vector<std::uint32_t>& pattern = ref.size() <= hyp.size() ? ref : hyp;
    const std::vector<std::uint32_t>& text = ref.size() <= hyp.size() ? hyp : ref;
    const std::size_t m = pattern.size();
    const std::size_t n = text.size();
    if (m == 0) return;
    k = std::min(std::max(k, n - m), m + n);
    const score::PatternBlocks masks(pattern.data(), m);
    const std::size_t got = model == CostModel::LEVENSHTEIN ? score::levenshtein_blocks(masks, m, text.data(), n, k)
                                                            : score::indel_blocks(masks, m, text.data(), n, k);
    if (exact <= k ? got != exact : got <= k) {
        throw std::logic_error(std::string(model == CostModel::LEVENSHTEIN ? "unit" : "indel") + " band of " +
                               std::to_string(k) + " (m " + std::to_string(m) + ", n " + std::to_string(n) +
                               "): " + std::to_string(got) + ", distance " + std::to_string(exact));
    }
    if (model == CostModel::LEVENSHTEIN && score::levenshtein_full_blocks(masks, m, text.data(), n) != exact) {
        throw std::logic_error("whole columns disagree with the plain programme");
    }
}

inline void run_levenshtein_distance_case(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    const CostModel model = in.below(2) == 0 ? CostModel::LEVENSHTEIN : CostModel::SORVIK;
    const std::uint8_t bound_byte = in.byte();
    const std::size_t bound = bound_byte >= 200 ? score::NO_MAX_DISTANCE : bound_byte;
    std::vector<std::vector<std::uint32_t>> sides;
    while (!in.empty() && sides.size() < 16) {
        sides.push_back(decode_distance_tokens(in));
    }
    if (sides.size() % 2 == 1) sides.emplace_back();
    std::vector<score::TokenPair> pairs;
    std::vector<std::size_t> expected;
    for (std::size_t k = 0; k < sides.size(); k += 2) {
        const std::vector<std::uint32_t>& ref = sides[k];
        const std::vector<std::uint32_t>& hyp = sides[k + 1];
        const std::size_t exact = plain_distance(ref, hyp, model);
        const std::size_t want = exact <= bound ? exact : bound + 1;
        for (std::size_t k : {exact, exact > 0 ? exact - 1 : 0, exact / 2, exact + 1, bound}) {
            check_band(ref, hyp, model, exact, k);
        }
        const std::size_t got =
            score::levenshtein_distance(ref.data(), ref.size(), hyp.data(), hyp.size(), model, bound);
        if (got != want) {
            throw std::logic_error("levenshtein_distance: " + std::to_string(got) + ", expected " +
                                   std::to_string(want));
        }
        const bool units = std::all_of(ref.begin(), ref.end(), [](std::uint32_t t) { return t < 0xD800; }) &&
                           std::all_of(hyp.begin(), hyp.end(), [](std::uint32_t t) { return t < 0xD800; });
        if (units) {
            const std::u16string r(ref.begin(), ref.end());
            const std::u16string h(hyp.begin(), hyp.end());
            std::size_t short_got = 0;
            if (score::short_levenshtein_distance(r.data(), r.size(), h.data(), h.size(), model, bound, short_got) &&
                short_got != want) {
                throw std::logic_error("short_levenshtein_distance: " + std::to_string(short_got) + ", expected " +
                                       std::to_string(want));
            }
        }
        pairs.push_back({ref.data(), ref.size(), hyp.data(), hyp.size()});
        expected.push_back(want);
    }
    std::vector<std::size_t> batch(pairs.size());
    score::levenshtein_distances(pairs.data(), pairs.size(), model, bound, batch.data());
    if (batch != expected) {
        throw std::logic_error("levenshtein_distances disagrees with the single distances");
    }
}

}  // namespace sorvik::fuzz
