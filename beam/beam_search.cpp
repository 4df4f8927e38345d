#include "beam_search.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "candidates.hpp"
#include "path.hpp"
#include "u64_hash_map.hpp"

namespace sorvik {

namespace {

constexpr std::size_t INITIAL_PATHS = 128;
constexpr std::size_t INITIAL_BEST_COSTS = 4096;
constexpr std::size_t DEFAULT_FORGET_AFTER = std::size_t{1} << 12;

// x before y in final_order: lower projected cost, then lower path_id.
bool finishes_before(const Path& x, const Path& y) noexcept {
    const double cx = projected_cost(x);
    const double cy = projected_cost(y);
    if (cx < cy) return true;
    if (cy < cx) return false;
    return x.path_id < y.path_id;
}

// The lowest projected cost admitted for an identity, and the index sum of
// the positions it stands for.
struct AdmittedCost {
    double cost;
    std::int32_t index_sum;
};

std::int32_t index_sum(const Path& p) noexcept {
    return p.ref_idx + p.hyp_idx;
}

}  // namespace

std::vector<SegmentEnd> beam_search(const AlignmentInput& input, std::int32_t beam_size) {
    return beam_search(input, beam_size, DEFAULT_FORGET_AFTER);
}

std::vector<SegmentEnd> beam_search(const AlignmentInput& input, std::int32_t beam_size, std::size_t forget_after) {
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
    // Room for 4096 admitted identities, or for as many as the search can
    // meet when that is fewer: no more than the children it can make (three
    // per beam path per iteration, one iteration per character of both texts
    // plus one), and no more than the distinct pairs of a position and a last
    // close. A short alignment then does not pay for clearing a large table.
    const std::size_t positions = (input.ref.size() + 1) * (input.hyp.size() + 1);
    const std::size_t iterations = input.ref.size() + input.hyp.size() + 1;
    std::size_t expected_identities = INITIAL_BEST_COSTS;
    expected_identities = std::min(expected_identities, 3 * std::max<std::size_t>(kept, 1) * iterations);
    if (positions < INITIAL_BEST_COSTS) {
        expected_identities = std::min(expected_identities, positions * positions);
    }
    U64HashMap<AdmittedCost> best_cost(expected_identities);
    std::size_t forget_at = forget_after;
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
                const auto [admitted, added] = best_cost.try_emplace(identity, AdmittedCost{cost, index_sum(child)});
                if (!added) {
                    if (cost > admitted->cost) {
                        continue;
                    }
                    admitted->cost = cost;
                }
                candidates.offer(identity, cost, std::move(child));
            }
        }
        candidates.rank_into(beam, kept);
        if (!beam.empty() && beam.front().at_unambiguous_match) {
            beam.resize(1);
            best_cost.clear();
        }
        if (best_cost.size() > forget_at && !beam.empty()) {
            std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
            for (const Path& p : beam) lowest = std::min(lowest, index_sum(p));
            best_cost.retain([lowest](const AdmittedCost& a) { return a.index_sum > lowest; });
            forget_at = std::max(forget_after, 2 * best_cost.size());
        }
    }
    return winner ? winner->segment_ends.to_vector() : std::vector<SegmentEnd>{};
}

}  // namespace sorvik
