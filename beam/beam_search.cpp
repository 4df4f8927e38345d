#include "beam_search.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "path.hpp"

namespace sorvik {

namespace {

constexpr std::size_t INITIAL_PATHS = 128;
constexpr std::size_t INITIAL_BEST_COSTS = 4096;

// x before y in final_order: lower projected cost, then lower path_id.
bool finishes_before(const Path& x, const Path& y) noexcept {
    const double cx = projected_cost(x);
    const double cy = projected_cost(y);
    if (cx < cy) return true;
    if (cy < cx) return false;
    return x.path_id < y.path_id;
}

// A candidate of the iteration with its beam_order key computed once.
struct Ranked {
    double normalized;
    std::uint64_t path_id;
    std::uint32_t index;
};

bool ranks_before(const Ranked& x, const Ranked& y) noexcept {
    if (x.normalized < y.normalized) return true;
    if (y.normalized < x.normalized) return false;
    return x.path_id < y.path_id;
}

// The children of one iteration, one per identity: the cheapest met, the
// first met among equal costs.
class Candidates {
public:
    void reset(std::size_t expected) {
        paths_.clear();
        costs_.clear();
        slot_of_.clear();
        slot_of_.reserve(expected);
    }

    void offer(std::uint64_t identity, double cost, Path&& child) {
        const auto [it, added] = slot_of_.try_emplace(identity, paths_.size());
        if (added) {
            paths_.push_back(std::move(child));
            costs_.push_back(cost);
        } else if (cost < costs_[it->second]) {
            paths_[it->second] = std::move(child);
            costs_[it->second] = cost;
        }
    }

    // Replaces `beam` with the first `beam_size` candidates in beam_order.
    void rank_into(std::vector<Path>& beam, std::size_t beam_size) {
        ranked_.clear();
        for (std::uint32_t i = 0; i < paths_.size(); ++i) {
            ranked_.push_back(Ranked{normalized_cost(paths_[i]), paths_[i].path_id, i});
        }
        const std::size_t kept = std::min(beam_size, ranked_.size());
        std::partial_sort(ranked_.begin(), ranked_.begin() + static_cast<std::ptrdiff_t>(kept), ranked_.end(),
                          ranks_before);
        beam.clear();
        for (std::size_t i = 0; i < kept; ++i) {
            beam.push_back(std::move(paths_[ranked_[i].index]));
        }
        paths_.clear();
    }

private:
    std::vector<Path> paths_;
    std::vector<double> costs_;  // projected_cost of paths_[i]
    std::unordered_map<std::uint64_t, std::size_t> slot_of_;
    std::vector<Ranked> ranked_;
};

}  // namespace

std::vector<SegmentEnd> beam_search(const AlignmentInput& input, std::int32_t beam_size) {
    // The cut to beam_size is made even of an empty beam, so a negative size
    // fails whatever the input; it is refused before any work.
    if (beam_size < 0) {
        throw std::invalid_argument("Beam size must not be negative, got " + std::to_string(beam_size));
    }
    check_alignment_lengths(input);
    const auto kept = static_cast<std::size_t>(beam_size);

    std::vector<Path> beam;
    beam.reserve(INITIAL_PATHS);
    beam.push_back(start_path(input));
    // The lowest projected cost admitted per identity, across iterations
    // until the next commit.
    std::unordered_map<std::uint64_t, double> best_cost;
    best_cost.reserve(INITIAL_BEST_COSTS);
    // Only the first finished path in final_order can win, and final_order
    // is strict, so keeping it alone is keeping the whole list.
    std::optional<Path> winner;
    Candidates candidates;
    std::vector<Path> children;
    children.reserve(3);

    while (!beam.empty()) {
        candidates.reset(3 * beam.size() + 8);
        for (const Path& p : beam) {
            if (is_finished(p)) {
                if (!winner || finishes_before(p, *winner)) {
                    winner = p;
                }
                continue;
            }
            children.clear();
            expand_into(p, children);
            for (Path& child : children) {
                const std::uint64_t identity = identity_hash(child);
                const double cost = projected_cost(child);
                const auto [it, added] = best_cost.try_emplace(identity, cost);
                if (!added) {
                    if (cost > it->second) {
                        continue;
                    }
                    it->second = cost;
                }
                candidates.offer(identity, cost, std::move(child));
            }
        }
        candidates.rank_into(beam, kept);
        if (!beam.empty() && beam.front().at_unambiguous_match) {
            beam.resize(1);
            best_cost.clear();
        }
    }
    return winner ? winner->segment_ends.to_vector() : std::vector<SegmentEnd>{};
}

}  // namespace sorvik
