#pragma once

// The lowest cost admitted per identity since the last commit, in two
// generations of IdentityTable, so that forgetting costs nothing per entry.
//
// Every step adds 1 or 2 to a path's index sum (ref_idx + hyp_idx), so once
// every path of the beam has an index sum of at least S, no child can have
// an identity of sum S or less again. New entries go into the young table.
// When it has grown past `forget_after` entries and no path can meet any
// identity of the old one any more, the old one is emptied (one assignment)
// and the two swap places. An identity the young table lacks is looked up in
// the old one only when its index sum is not above the old table's largest;
// once the beam has moved past that sum, every child costs one probe.
//
// Only a 64-bit collision of identity hashes between paths of different
// index sums could tell this apart from one table that forgets nothing.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "beam/identity_table.hpp"

namespace sorvik::beam {

class AdmittedCosts {
public:
    // Room for `count` entries in each generation before it grows.
    AdmittedCosts(std::size_t count, std::size_t forget_after)
        : first_(count), second_(count), forget_after_(forget_after) {}

    // The same, in spare slots where they are large enough (see
    // IdentityTable).
    AdmittedCosts(std::size_t count, std::size_t forget_after, IdentityTable::Storage& first_spare,
                  IdentityTable::Storage& second_spare)
        : first_(count, first_spare), second_(count, second_spare), forget_after_(forget_after) {}

    AdmittedCosts(const AdmittedCosts&) = delete;
    AdmittedCosts& operator=(const AdmittedCosts&) = delete;

    // Starts an iteration (see IdentityTable::next_iteration).
    void next_iteration() {
        young_->next_iteration();
        old_->next_iteration();
    }
    std::uint32_t stamp() const noexcept { return young_->stamp(); }

    // Where entries are looked up first and written.
    IdentityTable& young() noexcept { return *young_; }

    // Where an identity the young table does not hold is looked up, when its
    // index sum is not above old_max_index_sum().
    IdentityTable& old() noexcept { return *old_; }
    std::int32_t old_max_index_sum() const noexcept { return old_->max_index_sum(); }

    // Forgets everything (a commit).
    void clear() noexcept {
        young_->clear();
        old_->clear();
    }

    // Between iterations, with the lowest index sum of the paths of the beam:
    // drops the old generation when that is allowed and worth it.
    void forget_unreachable(std::int32_t lowest) noexcept {
        if (young_->size() <= forget_after_ || old_->max_index_sum() > lowest) return;
        old_->clear();
        std::swap(young_, old_);
    }

    // Gives up the slots of both generations (see IdentityTable::release).
    IdentityTable::Storage release_first() noexcept { return first_.release(); }
    IdentityTable::Storage release_second() noexcept { return second_.release(); }

    // Entries in both generations, reachable or not.
    std::size_t size() const noexcept { return young_->size() + old_->size(); }

private:
    IdentityTable first_;
    IdentityTable second_;
    IdentityTable* young_ = &first_;
    IdentityTable* old_ = &second_;
    std::size_t forget_after_;
};

}  // namespace sorvik::beam
