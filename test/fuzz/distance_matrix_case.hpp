#pragma once

// One fuzz case of compute_distance_matrix: the bytes choose the cost model,
// the backtrace flag and two token sequences; the result is checked against
// the defining recurrence (distance_matrix_checks.hpp).

#include <cstddef>
#include <cstdint>
#include <string>

#include "matrix/distance_matrix.hpp"
#include "test/fuzz/distance_matrix_checks.hpp"
#include "test/fuzz/fuzz_bytes.hpp"

namespace sorvik::fuzz {

using matrix::compute_distance_matrix;
using matrix::CostModel;
using matrix::DistanceMatrices;
using matrix::intern_tokens;
using matrix::TokenSequence;

// Tokens that make matches, delimiter substitutions and look-alikes of
// delimiters common; other tokens are raw bytes of the input.
inline const std::string COMMON_TOKENS[] = {"a", "b", "<", ">", "", "<<", "< ", "\xC3\xA9"};

constexpr std::size_t MAX_FUZZ_TOKENS = 96;

// Reads tokens until the byte 0xFF, the end of the input or MAX_FUZZ_TOKENS.
inline TokenSequence decode_tokens(FuzzBytes& in) {
    TokenSequence tokens;
    while (!in.empty() && tokens.size() < MAX_FUZZ_TOKENS) {
        const std::uint8_t b = in.byte();
        if (b == 0xFF) break;
        if (b < 0xF0) {
            tokens.push_back(COMMON_TOKENS[b % 8]);
        } else {
            tokens.push_back(in.bytes(b & 0x07));
        }
    }
    return tokens;
}

inline void run_distance_matrix_case(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    const std::uint8_t flags = in.byte();
    const CostModel model = (flags & 1) ? CostModel::LEVENSHTEIN : CostModel::SORVIK;
    const bool backtrace = (flags & 2) != 0;
    const TokenSequence ref = decode_tokens(in);
    const TokenSequence hyp = decode_tokens(in);
    const DistanceMatrices result = compute_distance_matrix(intern_tokens(ref, hyp), model, backtrace);
    check_distance_matrices(ref, hyp, model, backtrace, result);
}

}  // namespace sorvik::fuzz
