#include "pair_key_set.hpp"

namespace sorvik {

namespace {

constexpr std::size_t MIN_SLOTS = 16;

std::size_t slots_for(std::size_t count) {
    std::size_t slots = MIN_SLOTS;
    while (slots < 2 * count) {
        slots *= 2;
    }
    return slots;
}

}  // namespace

std::size_t PairKeySet::slot_hash(PairKey key) noexcept {
    // The finaliser of splitmix64: packed pairs differ mostly in a few low
    // bits of each half, which it spreads over the whole word.
    key ^= key >> 30;
    key *= 0xbf58476d1ce4e5b9ULL;
    key ^= key >> 27;
    key *= 0x94d049bb133111ebULL;
    key ^= key >> 31;
    return static_cast<std::size_t>(key);
}

void PairKeySet::reserve(std::size_t count) {
    const std::size_t wanted = slots_for(count);
    if (wanted > slots_.size()) {
        rehash(wanted);
    }
}

void PairKeySet::rehash(std::size_t slot_count) {
    std::vector<PairKey> old(slot_count, 0);
    old.swap(slots_);
    for (const PairKey key : old) {
        if (key != 0) {
            place(key);
        }
    }
}

void PairKeySet::place(PairKey key) noexcept {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot_hash(key) & mask;
    while (slots_[i] != 0) {
        i = (i + 1) & mask;
    }
    slots_[i] = key;
}

void PairKeySet::insert(PairKey key) {
    if (key == 0) {
        if (!has_zero_) {
            has_zero_ = true;
            ++size_;
        }
        return;
    }
    if (contains(key)) {
        return;
    }
    if (2 * (size_ + 1) > slots_.size()) {
        rehash(slots_for(size_ + 1));
    }
    place(key);
    ++size_;
}

bool PairKeySet::contains(PairKey key) const noexcept {
    if (key == 0) {
        return has_zero_;
    }
    if (slots_.empty()) {
        return false;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_hash(key) & mask;; i = (i + 1) & mask) {
        if (slots_[i] == key) {
            return true;
        }
        if (slots_[i] == 0) {
            return false;
        }
    }
}

}  // namespace sorvik
