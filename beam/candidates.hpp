#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "path.hpp"
#include "u64_hash_map.hpp"

namespace sorvik {

// The children of one iteration of the beam search, one per identity: the
// cheapest met, the first met among equal costs.
class Candidates {
public:
    // Empties the table and makes room for `expected` children.
    void reset(std::size_t expected);

    // Keeps `child` unless a child of the same identity with at most its
    // projected cost `cost` is already held.
    void offer(std::uint64_t identity, double cost, Path&& child);

    // Replaces `beam` with the first `beam_size` candidates in beam order
    // (lower cost per consumed code point, then lower path_id as unsigned)
    // and leaves the table empty.
    void rank_into(std::vector<Path>& beam, std::size_t beam_size);

private:
    // A candidate with its beam-order key computed once.
    struct Ranked {
        double normalized;
        std::uint64_t path_id;
        std::uint32_t index;
    };

    static bool ranks_before(const Ranked& x, const Ranked& y) noexcept {
        if (x.normalized < y.normalized) return true;
        if (y.normalized < x.normalized) return false;
        return x.path_id < y.path_id;
    }

    std::vector<Path> paths_;
    std::vector<double> costs_;  // projected_cost of paths_[i]
    U64HashMap<std::uint32_t> slot_of_;
    std::vector<Ranked> ranked_;
};

}  // namespace sorvik
