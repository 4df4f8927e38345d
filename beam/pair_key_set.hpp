#pragma once

#include <cstddef>
#include <vector>

#include "pair_key.hpp"

namespace sorvik {

// A set of PairKey by open addressing with linear probing. Only membership is
// ever asked, and the search asks it for nearly every successor it makes, so
// the table is one flat array of keys kept at most half full. The key 0 marks
// an empty slot; whether 0 itself is a member is held in a separate flag.
class PairKeySet {
public:
    // Makes room for `count` members without growing.
    void reserve(std::size_t count);
    void insert(PairKey key);
    bool contains(PairKey key) const noexcept;
    std::size_t size() const noexcept { return size_; }

private:
    static std::size_t slot_hash(PairKey key) noexcept;
    void rehash(std::size_t slot_count);
    void place(PairKey key) noexcept;

    std::vector<PairKey> slots_;
    std::size_t size_ = 0;
    bool has_zero_ = false;
};

}  // namespace sorvik
