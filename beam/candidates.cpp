#include "candidates.hpp"

#include <algorithm>

namespace sorvik {

void Candidates::reset(std::size_t expected) {
    paths_.clear();
    costs_.clear();
    slot_of_.clear();
    slot_of_.reserve(expected);
}

void Candidates::offer(std::uint64_t identity, double cost, Path&& child) {
    const auto [slot, added] = slot_of_.try_emplace(identity, static_cast<std::uint32_t>(paths_.size()));
    if (added) {
        paths_.push_back(std::move(child));
        costs_.push_back(cost);
    } else if (cost < costs_[*slot]) {
        paths_[*slot] = std::move(child);
        costs_[*slot] = cost;
    }
}

void Candidates::rank_into(std::vector<Path>& beam, std::size_t beam_size) {
    ranked_.clear();
    for (std::uint32_t i = 0; i < paths_.size(); ++i) {
        ranked_.push_back(Ranked{normalized_cost(paths_[i]), paths_[i].path_id, i});
    }
    // Only the kept paths need to be in order: the order is strict, so
    // selecting them first and sorting them alone gives the same beam.
    const std::size_t kept = std::min(beam_size, ranked_.size());
    const auto kept_end = ranked_.begin() + static_cast<std::ptrdiff_t>(kept);
    // A lambda, so that the algorithms inline the comparison.
    const auto before = [](const Ranked& x, const Ranked& y) { return ranks_before(x, y); };
    if (kept < ranked_.size()) {
        std::nth_element(ranked_.begin(), kept_end, ranked_.end(), before);
    }
    std::sort(ranked_.begin(), kept_end, before);
    beam.clear();
    for (auto it = ranked_.begin(); it != kept_end; ++it) {
        beam.push_back(std::move(paths_[it->index]));
    }
    paths_.clear();
}

}  // namespace sorvik
