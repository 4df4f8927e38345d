#include "beam/pair_key_set.hpp"

namespace sorvik::beam {

namespace {

constexpr std::size_t MIN_SLOTS = 16;
// A band around the diagonal puts about this many members in a tile.
constexpr std::size_t MEMBERS_PER_TILE = 8;

}  // namespace

void PairKeySet::reserve(std::size_t count) {
    const std::size_t tiles = count / MEMBERS_PER_TILE + 1;
    std::size_t slots = MIN_SLOTS;
    while (slots < 2 * tiles) slots *= 2;
    if (slots > tiles_.size()) rehash(slots);
}

void PairKeySet::rehash(std::size_t slot_count) {
    std::vector<Tile> old(slot_count, Tile{EMPTY_TILE, 0});
    old.swap(tiles_);
    unsigned bits = 0;
    while ((std::size_t{1} << bits) < slot_count) ++bits;
    shift_ = 64 - bits;
    last_slot_ = SIZE_MAX;
    for (const Tile& t : old) {
        if (t.id != EMPTY_TILE) *slot_for(t.id) = t;
    }
}

PairKeySet::Tile* PairKeySet::slot_for(std::uint64_t id) noexcept {
    const std::size_t mask = tiles_.size() - 1;
    std::size_t i = slot_of(id);
    while (tiles_[i].id != EMPTY_TILE && tiles_[i].id != id) i = (i + 1) & mask;
    return &tiles_[i];
}

void PairKeySet::insert(PairKey key) {
    const std::uint64_t id = tile_of(key);
    // Pairs mostly come in runs along the band, several to a tile: the tile
    // of the previous insert is tried before the table is probed.
    if (id != last_id_ || last_slot_ >= tiles_.size()) {
        if (2 * (tile_count_ + 1) > tiles_.size()) {
            rehash(tiles_.empty() ? MIN_SLOTS : 2 * tiles_.size());
        }
        Tile* tile = slot_for(id);
        if (tile->id == EMPTY_TILE) {
            *tile = Tile{id, 0};
            ++tile_count_;
        }
        last_id_ = id;
        last_slot_ = static_cast<std::size_t>(tile - tiles_.data());
    }
    Tile& tile = tiles_[last_slot_];
    const std::uint64_t bit = bit_of(key);
    if ((tile.members & bit) == 0) {
        tile.members |= bit;
        ++size_;
    }
}

}  // namespace sorvik::beam
