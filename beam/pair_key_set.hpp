#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pair_key.hpp"

namespace sorvik {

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
    bool contains(PairKey key) const noexcept;
    std::size_t size() const noexcept { return size_; }

private:
    struct Tile {
        std::uint64_t id;       // EMPTY_TILE when the slot is free
        std::uint64_t members;  // bit (h % 8) * 8 + r % 8
    };

    void rehash(std::size_t slot_count);
    Tile* slot_for(std::uint64_t id) noexcept;
    const Tile* find(std::uint64_t id) const noexcept;

    std::vector<Tile> tiles_;
    std::size_t tile_count_ = 0;
    std::size_t size_ = 0;
};

}  // namespace sorvik
