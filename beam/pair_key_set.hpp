#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "beam/pair_key.hpp"

namespace sorvik::beam {

// A set of PairKey. Only membership is ever asked, and the search asks it for
// nearly every successor it makes, at positions close to each other; the
// sets themselves are mostly bands around the diagonal with hundreds of
// thousands of members. So the pairs are grouped in tiles of 8 x 8 positions:
// an open-addressing hash table (linear probing, at most half full) maps a
// tile to a 64-bit mask of its members. Neighbouring pairs share a tile and
// a cache line, and the table needs far fewer entries than the set has
// members.
class PairKeySet {
public:
    // Makes room for `count` members of a band without growing.
    void reserve(std::size_t count);
    void insert(PairKey key);
    // One multiplication, one load and a comparison or two: the search asks
    // it once per path it expands.
    bool contains(PairKey key) const noexcept {
        if (tiles_.empty()) return false;
        const std::size_t mask = tiles_.size() - 1;
        const std::uint64_t id = tile_of(key);
        for (std::size_t i = slot_of(id);; i = (i + 1) & mask) {
            if (tiles_[i].id == id) return (tiles_[i].members & bit_of(key)) != 0;
            if (tiles_[i].id == EMPTY_TILE) return false;
        }
    }
    std::size_t size() const noexcept { return size_; }

private:
    // The three high bits of each half of a tile id are always 0, so this
    // value is never one.
    static constexpr std::uint64_t EMPTY_TILE = ~std::uint64_t{0};

    // The tile of a key: both 32-bit halves divided by 8.
    static constexpr std::uint64_t tile_of(PairKey key) noexcept { return (key >> 3) & 0x1FFFFFFF1FFFFFFFULL; }

    // The bit of a key in its tile's mask.
    static constexpr std::uint64_t bit_of(PairKey key) noexcept {
        return std::uint64_t{1} << ((((key >> 32) & 7) << 3) | (key & 7));
    }

    // Fibonacci hashing: neighbouring tiles differ in a few low bits of each
    // half, which the multiplication carries into the high bits taken.
    std::size_t slot_of(std::uint64_t id) const noexcept {
        return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ULL) >> shift_);
    }

    struct Tile {
        std::uint64_t id;       // EMPTY_TILE when the slot is free
        std::uint64_t members;  // bit (h % 8) * 8 + r % 8
    };

    void rehash(std::size_t slot_count);
    Tile* slot_for(std::uint64_t id) noexcept;

    std::vector<Tile> tiles_;
    std::size_t tile_count_ = 0;
    std::size_t size_ = 0;
    unsigned shift_ = 64;  // 64 - log2 of the slot count
    // The tile of the last insert and its slot; SIZE_MAX after a rehash.
    std::uint64_t last_id_ = EMPTY_TILE;
    std::size_t last_slot_ = SIZE_MAX;
};

}  // namespace sorvik::beam
