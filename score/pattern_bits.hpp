#pragma once

// Match masks of a pattern for the bit-parallel distances: for each token,
// the bit set of the pattern positions holding it. Building costs O(m) time
// (O(m log m) for tokens outside the first 256 code points) and O(m) memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvik::score {

// The masks of a pattern of at most 64 tokens, one word per token, for one
// text. Tokens below 256 are looked up directly; the others in a small
// open-addressing table that is only set up when the pattern holds one.
// Only the direct entries of the pattern's and the text's tokens are
// cleared, so that a short pair costs O(m + n) and not the whole table (a
// text longer than the table clears it whole); the masks may be asked for
// those tokens only.
class PatternWord {
public:
    // Tokens are given as 32-bit codes or 16-bit units.
    template <typename Token>
    PatternWord(const Token* pattern, std::size_t length, const Token* text, std::size_t text_length) noexcept;

    std::uint64_t get(std::uint32_t token) const noexcept {
        if (token < 256) {
            return direct_[token];
        }
        return has_others_ ? other(token) : 0;
    }

private:
    static constexpr std::size_t SLOTS = 128;

    static std::size_t slot_of(std::uint32_t token) noexcept { return (token * 0x9E3779B1u) >> 25; }

    std::uint64_t other(std::uint32_t token) const noexcept;

    std::uint64_t direct_[256];
    bool has_others_ = false;
    // A slot is free while its mask is 0: a present token has at least one bit.
    std::uint32_t keys_[SLOTS];
    std::uint64_t masks_[SLOTS];
};

// The masks of a pattern of any length, in words of 64 positions. A token
// below 256 that occurs in the pattern gets a dense row of one word per
// block; every other token a sparse list of its non-zero words, in block
// order, so that memory stays linear in the pattern whatever its alphabet.
class PatternBlocks {
public:
    struct SparseWord {
        std::size_t block;
        std::uint64_t mask;
    };

    // The masks of one token: a dense row of words(), or else the sparse
    // words from `begin` to `end` (an empty range for a token not in the pattern).
    struct Masks {
        const std::uint64_t* dense;
        const SparseWord* begin;
        const SparseWord* end;
    };

    PatternBlocks(const std::uint32_t* pattern, std::size_t length);

    std::size_t words() const noexcept { return words_; }

    Masks get(std::uint32_t token) const noexcept {
        if (token < 256) {
            const std::int32_t row = dense_row_[token];
            if (row >= 0) {
                return {dense_.data() + static_cast<std::size_t>(row) * words_, nullptr, nullptr};
            }
            return {nullptr, nullptr, nullptr};
        }
        return sparse(token);
    }

private:
    struct Slot {
        std::uint32_t token;
        std::size_t begin;  // index into sparse_words_
        std::size_t end;    // begin == end marks a free slot
    };

    Masks sparse(std::uint32_t token) const noexcept;

    // Multiplicative hashing: the top bits of the product pick the slot.
    std::size_t slot_of(std::uint32_t token) const noexcept {
        return static_cast<std::size_t>((token * 0x9E3779B97F4A7C15ull) >> slot_shift_);
    }

    std::size_t words_;
    unsigned slot_shift_ = 63;
    std::int32_t dense_row_[256];
    std::vector<std::uint64_t> dense_;
    std::vector<Slot> slots_;  // a power of two in size, or empty
    std::vector<SparseWord> sparse_words_;
};

// The token's mask in one block (0 where it has no position there).
inline std::uint64_t block_mask(const PatternBlocks::Masks& masks, std::size_t block) noexcept {
    if (masks.dense != nullptr) {
        return masks.dense[block];
    }
    const PatternBlocks::SparseWord* word = std::lower_bound(
        masks.begin, masks.end, block, [](const PatternBlocks::SparseWord& w, std::size_t b) { return w.block < b; });
    return word != masks.end && word->block == block ? word->mask : 0;
}

// Calls step(block, mask) for the blocks first..last in ascending order with
// the token's mask in each (0 where a sparse token has no position).
template <typename Step>
inline void for_each_block_mask(const PatternBlocks::Masks& masks, std::size_t first, std::size_t last, Step&& step) {
    if (masks.dense != nullptr) {
        for (std::size_t b = first; b <= last; ++b) {
            step(b, masks.dense[b]);
        }
        return;
    }
    const PatternBlocks::SparseWord* word =
        std::lower_bound(masks.begin, masks.end, first,
                         [](const PatternBlocks::SparseWord& w, std::size_t block) { return w.block < block; });
    for (std::size_t b = first; b <= last; ++b) {
        std::uint64_t mask = 0;
        if (word != masks.end && word->block == b) {
            mask = word->mask;
            ++word;
        }
        step(b, mask);
    }
}

}  // namespace sorvik::score
