#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sorvik {

// A map from 64-bit keys to small values by open addressing with linear
// probing in one flat array, kept at most half full: the search makes one
// lookup or insertion for nearly every path it considers, and node-based
// maps spend most of that time allocating. A slot is in use when its
// generation is the map's current one, so clearing is one increment, however
// large the table has grown.
template <typename Value>
class U64HashMap {
public:
    explicit U64HashMap(std::size_t expected = 0) { reserve(expected); }

    // Makes room for `count` entries without growing.
    void reserve(std::size_t count) {
        std::size_t slots = 16;
        while (slots < 2 * count) slots *= 2;
        if (slots > slots_.size()) rehash(slots);
    }

    // The entry for `key`, added with `value` when missing; second is true
    // when it was added.
    std::pair<Value*, bool> try_emplace(std::uint64_t key, const Value& value) {
        if (2 * (size_ + 1) > slots_.size()) rehash(2 * slots_.size());
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot_of(key) & mask;
        for (; slots_[i].generation == generation_; i = (i + 1) & mask) {
            if (slots_[i].key == key) return {&slots_[i].value, false};
        }
        slots_[i] = Slot{key, generation_, value};
        ++size_;
        return {&slots_[i].value, true};
    }

    // Removes every entry; keeps the room.
    void clear() noexcept {
        size_ = 0;
        if (++generation_ == 0) {
            // After 2^32 clears old generations could come round again.
            for (Slot& s : slots_) s.generation = 0;
            generation_ = 1;
        }
    }

    // Keeps only the entries for which keep(value) holds.
    template <typename Keep>
    void retain(Keep keep) {
        std::vector<Slot> old(slots_.size());
        old.swap(slots_);
        const std::uint32_t live = generation_;
        generation_ = 1;
        size_ = 0;
        for (const Slot& s : old) {
            if (s.generation == live && keep(s.value)) place(s.key, s.value);
        }
    }

    std::size_t size() const noexcept { return size_; }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t generation = 0;  // in use when equal to generation_
        Value value{};
    };

    static std::size_t slot_of(std::uint64_t key) noexcept {
        // Fibonacci hashing, then the high bits folded down: keys that differ
        // only in a few bits still land far apart.
        key *= 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(key ^ (key >> 29));
    }

    void place(std::uint64_t key, const Value& value) noexcept {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot_of(key) & mask;
        while (slots_[i].generation == generation_) i = (i + 1) & mask;
        slots_[i] = Slot{key, generation_, value};
        ++size_;
    }

    void rehash(std::size_t slot_count) {
        std::vector<Slot> old(slot_count);
        old.swap(slots_);
        const std::uint32_t live = generation_;
        generation_ = 1;
        size_ = 0;
        for (const Slot& s : old) {
            if (s.generation == live) place(s.key, s.value);
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::uint32_t generation_ = 1;
};

}  // namespace sorvik
