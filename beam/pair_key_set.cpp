#include "pair_key_set.hpp"

namespace sorvik {

namespace {

constexpr std::size_t MIN_SLOTS = 16;
// The three high bits of each half of a tile id are always 0, so this value
// is never one.
constexpr std::uint64_t EMPTY_TILE = ~std::uint64_t{0};
// A band around the diagonal puts about this many members in a tile.
constexpr std::size_t MEMBERS_PER_TILE = 8;

// The tile of a key: both 32-bit halves divided by 8.
constexpr std::uint64_t tile_of(PairKey key) noexcept {
    return (key >> 3) & 0x1FFFFFFF1FFFFFFFULL;
}

// The bit of a key in its tile's mask.
constexpr std::uint64_t bit_of(PairKey key) noexcept {
    return std::uint64_t{1} << ((((key >> 32) & 7) << 3) | (key & 7));
}

std::size_t slot_hash(std::uint64_t id) noexcept {
    // The finaliser of splitmix64: neighbouring tiles differ in a few low
    // bits of each half, which it spreads over the whole word.
    id ^= id >> 30;
    id *= 0xbf58476d1ce4e5b9ULL;
    id ^= id >> 27;
    id *= 0x94d049bb133111ebULL;
    id ^= id >> 31;
    return static_cast<std::size_t>(id);
}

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
    for (const Tile& t : old) {
        if (t.id != EMPTY_TILE) *slot_for(t.id) = t;
    }
}

PairKeySet::Tile* PairKeySet::slot_for(std::uint64_t id) noexcept {
    const std::size_t mask = tiles_.size() - 1;
    std::size_t i = slot_hash(id) & mask;
    while (tiles_[i].id != EMPTY_TILE && tiles_[i].id != id) i = (i + 1) & mask;
    return &tiles_[i];
}

const PairKeySet::Tile* PairKeySet::find(std::uint64_t id) const noexcept {
    if (tiles_.empty()) return nullptr;
    const std::size_t mask = tiles_.size() - 1;
    for (std::size_t i = slot_hash(id) & mask;; i = (i + 1) & mask) {
        if (tiles_[i].id == id) return &tiles_[i];
        if (tiles_[i].id == EMPTY_TILE) return nullptr;
    }
}

void PairKeySet::insert(PairKey key) {
    if (2 * (tile_count_ + 1) > tiles_.size()) {
        rehash(tiles_.empty() ? MIN_SLOTS : 2 * tiles_.size());
    }
    const std::uint64_t id = tile_of(key);
    Tile* tile = slot_for(id);
    if (tile->id == EMPTY_TILE) {
        *tile = Tile{id, 0};
        ++tile_count_;
    }
    const std::uint64_t bit = bit_of(key);
    if ((tile->members & bit) == 0) {
        tile->members |= bit;
        ++size_;
    }
}

bool PairKeySet::contains(PairKey key) const noexcept {
    const Tile* tile = find(tile_of(key));
    return tile != nullptr && (tile->members & bit_of(key)) != 0;
}

}  // namespace sorvik
