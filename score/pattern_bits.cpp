// Builds the match masks of a pattern; see pattern_bits.hpp.

#include "score/pattern_bits.hpp"

#include <cstring>
#include <iterator>
#include <utility>

namespace sorvik::score {

// Turns a pattern into bit sets of the positions where each token occurs, so that a distance step
// can fetch a whole match word by token. The one-word form fills a direct table for tokens below
// 256 and a hash table for the rest. The block form first counts what it needs, then lays out
// dense rows for small tokens and sorted, non-empty words for the others, indexed by a hash table
// of ranges. Both hash tables probe linearly and stay at most half full, which is what ends a
// search for an absent token.
template <typename Token>
PatternWord::PatternWord(const Token* pattern, std::size_t length, const Token* text,
                         std::size_t text_length) noexcept {
    if (text_length > std::size(direct_)) {
        // Fewer stores than the text's tokens.
        std::fill(std::begin(direct_), std::end(direct_), 0);
    } else {
        for (std::size_t j = 0; j < text_length; ++j) {
            if (text[j] < 256) {
                direct_[text[j]] = 0;
            }
        }
    }
    // Must finish before the bits are set below: clearing while setting would drop the earlier
    // positions of a repeated token.
    for (std::size_t i = 0; i < length; ++i) {
        if (pattern[i] < 256) {
            direct_[pattern[i]] = 0;
        }
    }
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t token = pattern[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (token < 256) {
            direct_[token] |= bit;
            continue;
        }
        if (!has_others_) {
            std::memset(masks_, 0, sizeof masks_);
            has_others_ = true;
        }
        // At most 64 tokens in 128 slots: a free slot is always found.
        std::size_t slot = slot_of(token);
        // The mask is tested first because keys_ is never initialised: a key means something only
        // once its slot holds a bit.
        while (masks_[slot] != 0 && keys_[slot] != token) {
            slot = (slot + 1) % SLOTS;
        }
        keys_[slot] = token;
        masks_[slot] |= bit;
    }
}

template PatternWord::PatternWord(const std::uint32_t*, std::size_t, const std::uint32_t*, std::size_t) noexcept;
template PatternWord::PatternWord(const char16_t*, std::size_t, const char16_t*, std::size_t) noexcept;

// Requires has_others_, since masks_ is left unset until the pattern's first token of 256 or more.
std::uint64_t PatternWord::other(std::uint32_t token) const noexcept {
    std::size_t slot = slot_of(token);
    while (masks_[slot] != 0) {
        if (keys_[slot] == token) {
            return masks_[slot];
        }
        slot = (slot + 1) % SLOTS;
    }
    return 0;
}

PatternBlocks::PatternBlocks(const std::uint32_t* pattern, std::size_t length) : words_((length + 63) / 64) {
    std::fill(std::begin(dense_row_), std::end(dense_row_), -1);
    std::int32_t rows = 0;
    std::vector<std::pair<std::uint32_t, std::size_t>> others;  // (token, position)
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t token = pattern[i];
        if (token >= 256) {
            others.emplace_back(token, i);
        } else if (dense_row_[token] < 0) {
            dense_row_[token] = rows++;
        }
    }
    dense_.assign(static_cast<std::size_t>(rows) * words_, 0);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t token = pattern[i];
        if (token < 256) {
            // With two words per row, position 70 of the token in row 1 lands in word 1 * 2 + 1 =
            // 3, bit 6.
            dense_[static_cast<std::size_t>(dense_row_[token]) * words_ + i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }
    if (others.empty()) {
        return;
    }
    // Sorted by token, then position: each token's words come out in block
    // order, one entry per block that holds the token.
    std::sort(others.begin(), others.end());
    std::size_t distinct = 0;
    for (std::size_t k = 0; k < others.size(); ++k) {
        const bool new_token = k == 0 || others[k].first != others[k - 1].first;
        distinct += new_token;
        const std::size_t block = others[k].second / 64;
        // The first entry always counts as a new token, so back() is never called on an empty
        // list. A token at positions 3, 70 and 71 yields block 0 with bit 3 and block 1 with bits
        // 6 and 7.
        if (new_token || block != sparse_words_.back().block) {
            sparse_words_.push_back({block, 0});
        }
        sparse_words_.back().mask |= std::uint64_t{1} << (others[k].second % 64);
    }
    // The shift must stay 64 minus log2 of the capacity, so that slot_of covers exactly the table:
    // 9 distinct tokens need 18 slots, giving 32 and a shift of 59.
    std::size_t capacity = 16;
    slot_shift_ = 60;
    while (capacity < 2 * distinct) {
        capacity *= 2;
        --slot_shift_;
    }
    slots_.assign(capacity, Slot{0, 0, 0});
    std::size_t word = 0;
    for (std::size_t k = 0; k < others.size();) {
        const std::uint32_t token = others[k].first;
        const std::size_t begin = word;
        // No block has this number, so each token's first position opens a word and its range is
        // never empty, which would mark the slot free.
        std::size_t last_block = SIZE_MAX;
        for (; k < others.size() && others[k].first == token; ++k) {
            const std::size_t block = others[k].second / 64;
            if (block != last_block) {
                ++word;
                last_block = block;
            }
        }
        std::size_t slot = slot_of(token);
        // No key comparison is needed, as sorting brings each token here once.
        while (slots_[slot].begin != slots_[slot].end) {
            slot = (slot + 1) & (capacity - 1);
        }
        slots_[slot] = Slot{token, begin, word};
    }
}

PatternBlocks::Masks PatternBlocks::sparse(std::uint32_t token) const noexcept {
    // Without this exit the mask would wrap around and the probe would read an empty vector.
    if (slots_.empty()) {
        return {nullptr, nullptr, nullptr};
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = slot_of(token);
    while (slots_[slot].begin != slots_[slot].end) {
        if (slots_[slot].token == token) {
            const SparseWord* words = sparse_words_.data();
            return {nullptr, words + slots_[slot].begin, words + slots_[slot].end};
        }
        slot = (slot + 1) & mask;
    }
    return {nullptr, nullptr, nullptr};
}

}  // namespace sorvik::score
