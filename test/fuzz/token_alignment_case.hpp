#pragma once

// One fuzz case of align_tokens: the bytes choose the tuning (default, or
// every input banded with short runs, few dense mask rows and, at times, room
// for few saved states) and two token
// sequences; counts and steps must equal the full-matrix reference walk.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "score/error_rate_alignment.hpp"
#include "test/fuzz/fuzz_bytes.hpp"
#include "test/reference/edit_script.hpp"

namespace sorvik::fuzz {

constexpr std::size_t MAX_ALIGNMENT_TOKENS = 400;

// Reads tokens until the byte 0xFF, the end of the input or the maximum.
// Bytes below 0xC0 give one token of a small alphabet (mostly matches);
// others repeat the previous token (byte & 0x1F) + 1 times, for long runs.
inline std::vector<std::int32_t> decode_alignment_tokens(FuzzBytes& in, int alphabet) {
    std::vector<std::int32_t> tokens;
    while (!in.empty() && tokens.size() < MAX_ALIGNMENT_TOKENS) {
        const std::uint8_t b = in.byte();
        if (b == 0xFF) break;
        if (b < 0xC0 || tokens.empty()) {
            tokens.push_back(static_cast<std::int32_t>(b % alphabet) - 1);
        } else {
            for (int k = 0; k <= (b & 0x1F) && tokens.size() < MAX_ALIGNMENT_TOKENS; ++k) {
                tokens.push_back(tokens.back());
            }
        }
    }
    return tokens;
}

inline void run_token_alignment_case(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    const std::uint8_t flags = in.byte();
    const int alphabet = 2 + (flags >> 2) % 8;
    const score::AlignmentTuning tuning =
        (flags & 1) ? score::AlignmentTuning{0, 8u + 2u * (flags >> 5), 8, (flags & 0x10) ? 8u : 1u << 21}
                    : score::AlignmentTuning{};
    const std::vector<std::int32_t> ref = decode_alignment_tokens(in, alphabet);
    const std::vector<std::int32_t> hyp = decode_alignment_tokens(in, alphabet);
    const score::EditScript expected = score::testing::reference_edit_script(ref, hyp);
    const bool keep_ops = (flags & 2) != 0;
    const score::EditScript got = score::align_tokens(ref.data(), ref.size(), hyp.data(), hyp.size(), keep_ops, tuning);
    const bool same_counts =
        got.counts.hits == expected.counts.hits && got.counts.substitutions == expected.counts.substitutions &&
        got.counts.deletions == expected.counts.deletions && got.counts.insertions == expected.counts.insertions;
    if (!same_counts) throw std::logic_error("edit counts differ from the full-matrix walk");
    if (keep_ops && got.ops != expected.ops) throw std::logic_error("steps differ from the full-matrix walk");
}

}  // namespace sorvik::fuzz
