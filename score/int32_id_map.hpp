#pragma once

// A map from 32-bit token values to dense ids 0, 1, 2, ... in order of first
// insertion, by open addressing with linear probing in one flat array kept at
// most half full: one multiply and usually one probe per lookup.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvik::score {

class Int32IdMap {
public:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    // Room for `expected` distinct keys without growing.
    explicit Int32IdMap(std::size_t expected) {
        std::size_t slots = 16;
        while (slots < 2 * expected) slots *= 2;
        resize(slots);
    }

    // The id of `key`, given the next free id when it is new.
    std::uint32_t intern(std::int32_t key) {
        if (2 * (size_ + 1) > keys_.size()) grow();
        std::size_t i = slot_of(key);
        while (ids_[i] != NONE) {
            if (keys_[i] == key) return ids_[i];
            i = (i + 1) & mask_;
        }
        keys_[i] = key;
        ids_[i] = static_cast<std::uint32_t>(size_);
        return static_cast<std::uint32_t>(size_++);
    }

    // The id of `key`, or NONE.
    std::uint32_t find(std::int32_t key) const {
        std::size_t i = slot_of(key);
        while (ids_[i] != NONE) {
            if (keys_[i] == key) return ids_[i];
            i = (i + 1) & mask_;
        }
        return NONE;
    }

    std::size_t size() const { return size_; }

private:
    std::size_t slot_of(std::int32_t key) const {
        // The high bits of a Fibonacci product: small and consecutive keys,
        // such as code points of one script, spread over the whole table.
        const std::uint64_t product =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(product >> shift_);
    }

    void resize(std::size_t slots) {
        keys_.assign(slots, 0);
        ids_.assign(slots, NONE);
        mask_ = slots - 1;
        shift_ = 64;
        for (std::size_t s = slots; s > 1; s /= 2) --shift_;
    }

    void grow() {
        std::vector<std::int32_t> keys = std::move(keys_);
        std::vector<std::uint32_t> ids = std::move(ids_);
        resize(2 * keys.size());
        for (std::size_t s = 0; s < keys.size(); ++s) {
            if (ids[s] == NONE) continue;
            std::size_t i = slot_of(keys[s]);
            while (ids_[i] != NONE) i = (i + 1) & mask_;
            keys_[i] = keys[s];
            ids_[i] = ids[s];
        }
    }

    std::vector<std::int32_t> keys_;
    std::vector<std::uint32_t> ids_;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::size_t size_ = 0;
};

}  // namespace sorvik::score
