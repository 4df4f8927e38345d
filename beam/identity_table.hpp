#pragma once

// A table of the beam search keyed by identity_hash: the lowest cost
// admitted for an identity, and which child of the current iteration holds
// that identity. Open addressing with linear probing in one flat array kept
// at most half full; a lookup is a few instructions and one cache line, and
// emptying the table is one assignment.
//
// Slots are stamped with the iteration that last wrote them. A slot written
// before the last clear ("cleared at") counts as free, so a commit forgets
// every admitted cost at once; a slot stamped with the current iteration
// holds a candidate of this iteration, at position `held` of the caller's
// list of candidates.
//
// An iteration works through a Probe: the table's parameters copied into a
// value, so that the compiler keeps them in registers while the loop writes
// slots (a store to a slot might otherwise be taken to change them). The
// caller writes the slots a Probe finds; room for the iteration's new
// entries is made beforehand, so the slots do not move while a Probe is in
// use.
//
// A table that is done with can give its slots to the next one (release):
// with the stamp they were last written under, they are all free for a
// table that starts there, so reusing them costs no clearing.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvik::beam {

class IdentityTable {
public:
    struct Slot {
        std::uint64_t key;
        std::int64_t cost;    // the lowest admitted projected cost
        std::uint32_t stamp;  // the iteration that wrote it
        std::uint32_t held;   // valid when stamp is the current iteration
    };

    class Probe {
    public:
        // The slot of `key`: its entry, or (when `found` is false) the free
        // slot where an entry for it is to be written. The home slot is
        // judged without a branch on what it holds: whether a key is new or
        // known follows no pattern, but that one of the two is settled at
        // home usually does.
        Slot* find(std::uint64_t key, bool& found) const noexcept {
            std::size_t i = slot_of(key);
            Slot* s = data_ + i;
            bool free = s->stamp <= cleared_at_;
            bool hit = !free & (s->key == key);
            while (!(free | hit)) {
                i = (i + 1) & mask_;
                s = data_ + i;
                free = s->stamp <= cleared_at_;
                hit = !free & (s->key == key);
            }
            found = hit;
            return s;
        }

        // The entry of `key`, or nullptr.
        const Slot* find_existing(std::uint64_t key) const noexcept {
            bool found;
            const Slot* s = find(key, found);
            return found ? s : nullptr;
        }

        // Asks for the slot of `key` to be brought into the cache.
        void prefetch(std::uint64_t key) const noexcept { prefetch_slot(home_of(key)); }

        // The home slot of `key`, for prefetch_slot.
        const Slot* home_of(std::uint64_t key) const noexcept { return data_ + slot_of(key); }

        // Asks for a slot to be brought into the cache.
        static void prefetch_slot(const Slot* slot) noexcept {
#if defined(__GNUC__) || defined(__clang__)
            __builtin_prefetch(slot);
#else
            (void)slot;
#endif
        }

    private:
        friend class IdentityTable;

        // The keys are FNV values, whose last step is a multiplication:
        // their high bits depend on every bit of the fields, so they are the
        // slot.
        std::size_t slot_of(std::uint64_t key) const noexcept { return static_cast<std::size_t>(key >> shift_); }

        Slot* data_;
        std::size_t mask_;  // slot count - 1
        unsigned shift_;    // 64 - log2 of the slot count
        std::uint32_t cleared_at_;
    };

    // The slots of a table done with, and the last stamp they were written
    // under.
    struct Storage {
        std::vector<Slot> slots;
        std::uint32_t stamp = 0;
    };

    // Makes room for `count` entries without growing.
    explicit IdentityTable(std::size_t count) { slots_.assign(slots_for(count), Slot{0, 0, 0, 0}); }

    // The same, in the slots of `spare` when it has at least as many as
    // that takes (then taken from it; else it is left as it is).
    IdentityTable(std::size_t count, Storage& spare) {
        const std::size_t slots = slots_for(count);
        if (spare.slots.size() < slots) {
            slots_.assign(slots, Slot{0, 0, 0, 0});
            return;
        }
        slots_ = std::move(spare.slots);
        spare.slots.clear();
        stamp_ = spare.stamp;
        cleared_at_ = spare.stamp;
    }

    // Gives the slots up, leaving the table without any.
    Storage release() noexcept {
        Storage storage{std::move(slots_), stamp_};
        slots_.clear();
        size_ = 0;
        return storage;
    }

    IdentityTable(const IdentityTable&) = delete;
    IdentityTable& operator=(const IdentityTable&) = delete;

    // Starts an iteration: no slot holds a candidate any more.
    void next_iteration() {
        if (stamp_ == UINT32_MAX) renumber_stamps();
        ++stamp_;
    }
    std::uint32_t stamp() const noexcept { return stamp_; }

    // Makes room for `count` more entries, so that the slots stay where
    // they are until that many have been added.
    void reserve(std::size_t count) {
        std::size_t slots = slots_.size();
        while (slots < 2 * (size_ + count)) slots *= 2;
        if (slots > slots_.size()) grow(slots);
    }

    // The table as it is now, for the lookups of the current iteration and
    // the caller's writes into the slots they give; valid until the next
    // reserve().
    Probe probe() noexcept {
        Probe p;
        p.data_ = slots_.data();
        p.mask_ = slots_.size() - 1;
        p.shift_ = shift_for(slots_.size());
        p.cleared_at_ = cleared_at_;
        return p;
    }

    // Counts `count` entries that the caller wrote into free slots a Probe
    // found, for identities of index sums up to `max_index_sum`.
    void added(std::size_t count, std::int32_t max_index_sum) noexcept {
        size_ += count;
        if (max_index_sum > max_index_sum_) max_index_sum_ = max_index_sum;
    }

    // Forgets every entry.
    void clear() noexcept {
        cleared_at_ = stamp_;
        size_ = 0;
        max_index_sum_ = NO_INDEX_SUM;
    }

    // At least the largest index sum of an entry since the last clear();
    // below every sum before the first entry.
    std::int32_t max_index_sum() const noexcept { return max_index_sum_; }

    std::size_t size() const noexcept { return size_; }
    std::size_t slot_count() const noexcept { return slots_.size(); }

private:
    static constexpr std::int32_t NO_INDEX_SUM = INT32_MIN;

    // Moves every entry into a new table of `slot_count` slots.
    void grow(std::size_t slot_count) {
        std::vector<Slot> old(slot_count, Slot{0, 0, 0, 0});
        old.swap(slots_);
        const Probe p = probe();
        size_ = 0;
        for (const Slot& s : old) {
            if (s.stamp <= cleared_at_) continue;
            std::size_t i = p.slot_of(s.key);
            while (slots_[i].stamp > cleared_at_) i = (i + 1) & p.mask_;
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

    // The slot count that holds `count` entries at most half full.
    static std::size_t slots_for(std::size_t count) noexcept {
        std::size_t slots = 16;
        while (slots < 2 * count) slots *= 2;
        return slots;
    }

    // 64 - log2 of a slot count, a power of 2.
    static unsigned shift_for(std::size_t slot_count) noexcept {
        unsigned bits = 0;
        while ((std::size_t{1} << bits) < slot_count) ++bits;
        return 64 - bits;
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::uint32_t stamp_ = 1;  // stamps at or below cleared_at_ are free
    std::uint32_t cleared_at_ = 0;
    std::int32_t max_index_sum_ = NO_INDEX_SUM;
};

}  // namespace sorvik::beam
