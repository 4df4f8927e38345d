#pragma once

// The one table of the beam search keyed by identity_hash: the lowest cost
// admitted for an identity since the last commit, and which child of the
// current iteration holds that identity. Open addressing with linear probing
// in one flat array kept at most half full; a lookup is a few instructions
// and one cache line, and emptying the table is one assignment.
//
// Slots are stamped with the iteration that last wrote them. A slot written
// before the last commit ("cleared at") counts as free, so a commit forgets
// every admitted cost at once; a slot stamped with the current iteration
// holds a candidate of this iteration, at position `held` of the caller's
// list of candidates.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvik {

class IdentityTable {
public:
    struct Slot {
        std::uint64_t key;
        double cost;  // the lowest admitted projected cost
        std::int32_t index_sum;  // ref_idx + hyp_idx of the identity
        std::uint32_t stamp;  // the iteration that wrote it
        std::uint32_t held;  // valid when stamp is the current iteration
    };

    // Makes room for `count` entries without growing.
    explicit IdentityTable(std::size_t count) {
        std::size_t slots = 16;
        while (slots < 2 * count) slots *= 2;
        slots_.assign(slots, Slot{0, 0, 0, 0, 0});
        shift_ = shift_for(slots);
        cache_slots();
    }

    // Starts an iteration: no slot holds a candidate any more.
    void next_iteration() {
        if (stamp_ == UINT32_MAX) renumber_stamps();
        ++stamp_;
    }
    std::uint32_t stamp() const noexcept { return stamp_; }

    // The slot of `key`: its entry, or (when `found` is false) the free slot
    // where an entry for it is to be written with write(). Valid until the
    // next write() or retain().
    Slot* find(std::uint64_t key, bool& found) noexcept {
        for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
            Slot& s = data_[i];
            if (s.stamp <= cleared_at_) {
                found = false;
                return &s;
            }
            if (s.key == key) {
                found = true;
                return &s;
            }
        }
    }

    // Asks for the slot of `key` to be brought into the cache.
    void prefetch(std::uint64_t key) const noexcept {
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(data_ + slot_of(key));
#else
        (void)key;
#endif
    }

    // Fills the free slot that find() gave for `key`.
    void write(Slot* slot, std::uint64_t key, double cost, std::int32_t index_sum, std::uint32_t held) {
        *slot = Slot{key, cost, index_sum, stamp_, held};
        if (2 * ++size_ > mask_ + 1) grow(2 * (mask_ + 1));
    }

    // Forgets every entry.
    void clear() noexcept {
        cleared_at_ = stamp_;
        size_ = 0;
    }

    // Keeps only the entries of identities whose index sum is above `lowest`.
    // Called between iterations only; the kept entries are stamped with this
    // iteration, so that counting everything before it as cleared frees the
    // rest. Done in place in one sweep, which starts just after a free slot
    // so that no run of used slots wraps around it: every kept entry moves
    // to the first free slot from its home, which lies between its home and
    // its old place, in the part already swept (and still in the cache). No
    // entry is written to a random place, and there is no second array.
    void retain_above(std::int32_t lowest) noexcept {
        const std::uint32_t old_cleared_at = cleared_at_;
        std::size_t start = 0;
        while (data_[start].stamp > old_cleared_at) ++start;  // the table is at most half full
        cleared_at_ = stamp_ - 1;
        size_ = 0;
        // From just after `start` to the end, then from 0 to `start`.
        const auto sweep = [&](std::size_t i) {
            Slot& s = data_[i];
            if (s.stamp <= old_cleared_at) return;  // free, and below the new cleared_at_
            if (s.index_sum <= lowest) {
                s.stamp = 0;
                return;
            }
            s.stamp = stamp_;
            ++size_;
            std::size_t target = slot_of(s.key);
            while (target != i && data_[target].stamp > cleared_at_) target = (target + 1) & mask_;
            if (target != i) {
                data_[target] = s;
                s.stamp = 0;
            }
        };
        for (std::size_t i = start + 1; i <= mask_; ++i) sweep(i);
        for (std::size_t i = 0; i <= start; ++i) sweep(i);
    }

    std::size_t size() const noexcept { return size_; }
    std::size_t slot_count() const noexcept { return slots_.size(); }

private:
    // The keys are FNV values, whose last step is a multiplication: their
    // high bits depend on every bit of the fields, so they are the slot.
    std::size_t slot_of(std::uint64_t key) const noexcept {
        return static_cast<std::size_t>(key >> shift_);
    }

    // Moves every entry into a new table of `slot_count` slots.
    void grow(std::size_t slot_count) {
        std::vector<Slot> old(slot_count, Slot{0, 0, 0, 0, 0});
        old.swap(slots_);
        shift_ = shift_for(slot_count);
        cache_slots();
        const std::size_t mask = mask_;
        size_ = 0;
        for (const Slot& s : old) {
            if (s.stamp <= cleared_at_) continue;
            std::size_t i = slot_of(s.key);
            while (slots_[i].stamp > cleared_at_) i = (i + 1) & mask;
            slots_[i] = s;
            ++size_;
        }
    }

    // Between iterations only whether a slot is in use matters: every entry
    // gets stamp 1 and the next iteration 2.
    void renumber_stamps() noexcept {
        for (Slot& s : slots_) s.stamp = s.stamp > cleared_at_ ? 1 : 0;
        cleared_at_ = 0;
        stamp_ = 1;
    }

    // The probe loop reads the slots through these rather than the vector.
    void cache_slots() noexcept {
        data_ = slots_.data();
        mask_ = slots_.size() - 1;
    }

    // 64 - log2 of a slot count, a power of 2.
    static unsigned shift_for(std::size_t slot_count) noexcept {
        unsigned bits = 0;
        while ((std::size_t{1} << bits) < slot_count) ++bits;
        return 64 - bits;
    }

    std::vector<Slot> slots_;
    Slot* data_ = nullptr;
    std::size_t mask_ = 0;  // slot count - 1
    unsigned shift_ = 64;
    std::size_t size_ = 0;
    std::uint32_t stamp_ = 1;  // stamps at or below cleared_at_ are free
    std::uint32_t cleared_at_ = 0;
};

}  // namespace sorvik
