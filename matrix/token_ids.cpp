/*
 * Turns tokens into integers that are equal exactly when the tokens are. A token that forms a
 * single code point is packed from its own bytes and needs no lookup; the rest are numbered
 * through a hash map in order of first appearance. Splitting a text directly uses the same
 * packing, so both routes agree on ids.
 */
#include "matrix/token_ids.hpp"

#include <stdexcept>

#include "matrix/split_code_points.hpp"

namespace sorvik::matrix {

namespace {

// Packed code points use the byte values as they stand, lead byte highest
// (see FIRST_INTERNED_ID for the ranges).
std::int32_t packed_code_point(const unsigned char* bytes, int length) noexcept {
    std::uint32_t packed = 0;
    for (int k = 0; k < length; ++k) {
        packed = (packed << 8) | bytes[k];
    }
    // The bytes C3 A9 become 0xC3A9. A four-byte sequence sets the top bit and so turns negative.
    return static_cast<std::int32_t>(packed);
}

}  // namespace

std::int32_t TokenInterner::id_of(std::string_view token) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(token.data());
    // An invalid lead byte has length 0, which no non-empty token matches, so such a token is
    // interned instead of rejected.
    if (!token.empty() && static_cast<std::size_t>(utf8_sequence_length(bytes[0])) == token.size()) {
        return packed_code_point(bytes, static_cast<int>(token.size()));
    }
    const std::size_t next = FIRST_INTERNED_ID + interned_.size();
    if (next > LAST_INTERNED_ID) {
        throw std::length_error("too many distinct tokens");
    }
    // try_emplace leaves an existing entry alone, so a repeated token keeps its first id and the
    // map's size, which drives the next id, stays put.
    return interned_.try_emplace(std::string(token), static_cast<std::int32_t>(next)).first->second;
}

void TokenInterner::append_code_points(std::string_view text, std::vector<std::int32_t>& ids) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t p = 0;
    while (p < size) {
        const unsigned char lead = bytes[p];
        if (lead < 0x80) {
            ids.push_back(lead);
            ++p;
            continue;
        }
        const int length = utf8_sequence_length(lead);
        if (length == 0) {
            throw std::runtime_error("Invalid UTF-8 sequence");
        }
        if (p + static_cast<std::size_t>(length) > size) {
            throw std::runtime_error("Truncated UTF-8 sequence");
        }
        ids.push_back(packed_code_point(bytes + p, length));
        p += static_cast<std::size_t>(length);
    }
}

TokenIds intern_tokens(const TokenSequence& ref, const TokenSequence& hyp) {
    // One interner serves both sequences; with two, different tokens could share an id.
    TokenInterner interner;
    TokenIds result;
    result.ref.reserve(ref.size());
    for (const std::string& token : ref) {
        result.ref.push_back(interner.id_of(token));
    }
    result.hyp.reserve(hyp.size());
    for (const std::string& token : hyp) {
        result.hyp.push_back(interner.id_of(token));
    }
    return result;
}

}  // namespace sorvik::matrix
