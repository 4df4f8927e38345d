#include "beam_search.hpp"

// Per iteration the search costs time in proportion to the children of the
// beam (three steps per path, one table probe per child, a linear-time
// selection of the kept ones) and memory in proportion to the beam it
// actually holds; nothing is sized by beam_size itself.
//
// Children are plain records in one array, with what the admitted-cost
// tables and the cut read of them (identity, cost, rank, parent) in a second,
// smaller one. Only the children kept after the cut get a history, in a
// SegmentArena. The kept set is selected, not sorted: the commit looks at
// its first path in beam order, and the one rule that depends on the order
// in which parents are expanded (among children of equal identity and cost
// the one met first stays) is decided by comparing the parents' ranks
// instead. Costs are whole numbers and are kept as integers.

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "admitted_costs.hpp"
#include "identity_hasher.hpp"
#include "path_state.hpp"
#include "segment_arena.hpp"

namespace sorvik {

namespace {

constexpr std::size_t INITIAL_BEST_COSTS = 4096;
constexpr std::size_t DEFAULT_FORGET_AFTER = std::size_t{1} << 12;
constexpr std::size_t FIRST_COMPACTION = std::size_t{1} << 16;

// The place of a path in beam order: its normalized cost, which is never
// negative, so that its bits order like its value, then its path_id.
struct Rank {
    std::uint64_t cost_bits;
    std::uint64_t path_id;

    // Of a path whose projected_cost is `projected` and whose index sum is
    // `consumed`.
    static Rank of(std::int64_t projected, std::int32_t consumed, std::uint64_t path_id) noexcept {
        const double cost = normalized_cost(projected, consumed);
        std::uint64_t bits;
        std::memcpy(&bits, &cost, sizeof bits);
        return Rank{bits, path_id};
    }
};

// One 128-bit comparison where the compiler has the type: a compare and a
// subtract with borrow, no branch.
inline bool ranks_before(const Rank& x, const Rank& y) noexcept {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    return ((Wide{x.cost_bits} << 64) | x.path_id) < ((Wide{y.cost_bits} << 64) | y.path_id);
#else
    return (x.cost_bits < y.cost_bits) | ((x.cost_bits == y.cost_bits) & (x.path_id < y.path_id));
#endif
}

// A path of the beam: its state, the cost half of its rank (the path_id
// half is the state's own) and its history; one cache line.
struct BeamPath {
    PathState state;
    std::uint64_t cost_bits;
    SegmentArena::Index history;

    Rank rank() const noexcept { return Rank{cost_bits, state.path_id}; }
};

// What the admitted-cost table and the cut read of a child, in a record
// of its own: four children to two cache lines, where the whole successor
// (read again only for the kept ones) would take five.
struct Candidate {
    std::uint64_t identity;
    std::int64_t cost;  // projected_cost of the successor
    std::uint64_t path_id;
    std::int32_t index_sum;  // ref_idx + hyp_idx of the successor
    std::uint32_t parent;  // index in the beam
};

struct Ranked {
    Rank rank;
    std::uint32_t child;
};

// x before y in final_order: lower projected cost, then lower path_id.
bool finishes_before(const PathState& x, const PathState& y) noexcept {
    const std::int64_t cx = projected_cost(x);
    const std::int64_t cy = projected_cost(y);
    if (cx < cy) return true;
    if (cy < cx) return false;
    return x.path_id < y.path_id;
}

}  // namespace

std::vector<SegmentEnd> beam_search(const AlignmentInput& input, std::int32_t beam_size) {
    return beam_search(input, beam_size, DEFAULT_FORGET_AFTER);
}

std::vector<SegmentEnd> beam_search(const AlignmentInput& input, std::int32_t beam_size, std::size_t forget_after) {
    BeamSearchCounts counts;
    return beam_search(input, beam_size, forget_after, counts);
}

std::vector<SegmentEnd> beam_search(const AlignmentInput& input, std::int32_t beam_size, std::size_t forget_after,
                                    BeamSearchCounts& counts) {
    // The cut to beam_size is made even of an empty beam, so a negative size
    // fails whatever the input; it is refused before any work.
    if (beam_size < 0) {
        throw std::invalid_argument("Beam size must not be negative, got " + std::to_string(beam_size));
    }
    check_alignment_lengths(input);
    const auto kept = static_cast<std::size_t>(beam_size);

    // Room for 4096 admitted identities, or for as many as the search can
    // meet when that is fewer: no more than the children it can make (three
    // per beam path per iteration, one iteration per character of both texts
    // plus one), and no more than the distinct pairs of a position and a last
    // close. A short alignment then does not pay for clearing a large table.
    const std::size_t positions = (input.ref.size() + 1) * (input.hyp.size() + 1);
    const std::size_t iterations = input.ref.size() + input.hyp.size() + 1;
    std::size_t expected_identities = INITIAL_BEST_COSTS;
    if (kept < expected_identities) {
        expected_identities = std::min(expected_identities, 3 * std::max<std::size_t>(kept, 1) * iterations);
    }
    if (positions < INITIAL_BEST_COSTS) {
        expected_identities = std::min(expected_identities, positions * positions);
    }
    AdmittedCosts admitted(expected_identities, forget_after);
    const IdentityHasher hash(input);
    SegmentArena arena;
    std::size_t compact_at = FIRST_COMPACTION;

    std::vector<BeamPath> beam{BeamPath{PathState{}, Rank::of(0, -2, 0).cost_bits, SegmentArena::EMPTY}};
    std::vector<BeamPath> next_beam;
    std::vector<Successor> children;
    std::vector<Candidate> candidates;  // of children, by index
    std::vector<std::uint32_t> held;  // per candidate, its index in children
    std::vector<Ranked> ranked;
    // Only the first finished path in final_order can win, and final_order
    // is strict, so keeping it alone is keeping the whole list.
    bool has_winner = false;
    PathState winner;
    SegmentArena::Index winner_history = SegmentArena::EMPTY;

    // No child of the beam has a larger index sum: a step adds 1 or 2.
    std::int32_t highest_child_sum = 0;
    while (!beam.empty()) {
        admitted.next_iteration();
        const std::uint32_t stamp = admitted.stamp();
        // Children are counted in 32 bits; a beam of more than a billion
        // paths would not fit in memory anyway.
        if (beam.size() > UINT32_MAX / 3) throw std::length_error("Too many paths in the beam");
        const auto beam_count = static_cast<std::uint32_t>(beam.size());
        // The arrays only grow: their elements are overwritten, not built.
        if (children.size() < 3 * std::size_t{beam_count}) {
            children.resize(3 * std::size_t{beam_count});
            candidates.resize(3 * std::size_t{beam_count});
            held.resize(3 * std::size_t{beam_count});
            ranked.resize(3 * std::size_t{beam_count});
        }
        ++counts.iterations;

        // All children first, with their identities: the table is then probed
        // with each child's slot asked for a few children ahead.
        Successor* const child = children.data();
        Candidate* const candidate = candidates.data();
        std::uint32_t made = 0;
        const auto made_by = [&](std::uint32_t parent) {
            const PathState& q = child[made].state;
            candidate[made] = Candidate{hash(q), projected_cost(q), q.path_id, q.ref_idx + q.hyp_idx, parent};
            ++made;
        };
        for (std::uint32_t parent = 0; parent < beam_count; ++parent) {
            const BeamPath& p = beam[parent];
            if (is_finished(input, p.state)) {
                if (!has_winner || finishes_before(p.state, winner)) {
                    has_winner = true;
                    winner = p.state;
                    winner_history = p.history;
                }
                continue;
            }
            const std::int64_t surcharge = surcharge_at(input, p.state);
            // The three steps written out, in the order of expand, so that
            // each is inlined.
            if (step_hyp(input, p.state, surcharge, child[made])) made_by(parent);
            if (step_ref(input, p.state, surcharge, child[made])) made_by(parent);
            if (step_diagonal(input, p.state, surcharge, child[made])) made_by(parent);
        }
        counts.children += made;

        // Pre-sized arrays written through pointers: these loops run for
        // every child, and a push_back's capacity test is a large part of
        // what they do.
        std::uint32_t* const held_at = held.data();
        std::uint32_t holders = 0;
        const BeamPath* const parents = beam.data();
        IdentityTable& table = admitted.young();
        table.reserve(made);
        const IdentityTable::Probe young = table.probe();
        const IdentityTable::Probe old = admitted.old().probe();
        const std::int32_t old_max = admitted.old_max_index_sum();
        std::size_t added = 0;
        // Each child's slots are asked for a few children ahead. (Written
        // out rather than as a helper function: a compiler may take a
        // function that only prefetches for one without effect and drop it.)
        constexpr std::uint32_t AHEAD = 8;
        for (std::uint32_t k = 0; k < std::min(made, AHEAD); ++k) {
            young.prefetch(candidate[k].identity);
            if (candidate[k].index_sum <= old_max) old.prefetch(candidate[k].identity);
        }
        for (std::uint32_t k = 0; k < made; ++k) {
            if (k + AHEAD < made) {
                young.prefetch(candidate[k + AHEAD].identity);
                if (candidate[k + AHEAD].index_sum <= old_max) old.prefetch(candidate[k + AHEAD].identity);
            }
            const Candidate& c = candidate[k];
            const std::int64_t cost = c.cost;
            bool found;
            IdentityTable::Slot* slot = young.find(c.identity, found);
            if (!found) {
                // New to the young table: admitted unless the old one holds
                // a lower cost for it.
                const IdentityTable::Slot* older = c.index_sum <= old_max ? old.find_existing(c.identity) : nullptr;
                if (older == nullptr || !(cost > older->cost)) {
                    *slot = IdentityTable::Slot{c.identity, cost, stamp, holders};
                    held_at[holders++] = k;
                    ++added;
                }
            } else if (slot->stamp == stamp) {
                // Held this iteration, at the lowest cost admitted so far:
                // replaced by a cheaper child, or by one of equal cost whose
                // parent comes first in beam order.
                std::uint32_t& holder = held_at[slot->held];
                if (cost < slot->cost ||
                    (cost == slot->cost && ranks_before(parents[c.parent].rank(), parents[candidate[holder].parent].rank()))) {
                    slot->cost = cost;
                    holder = k;
                }
            } else if (!(cost > slot->cost)) {
                // Admitted in an earlier iteration at no lower cost.
                slot->cost = cost;
                slot->stamp = stamp;
                slot->held = holders;
                held_at[holders++] = k;
            }
        }
        table.added(added, highest_child_sum);

        // The kept candidates: the first beam_size in beam order, unordered.
        Ranked* const rank_of = ranked.data();
        for (std::uint32_t i = 0; i < holders; ++i) {
            const Candidate& c = candidate[held_at[i]];
            rank_of[i] = Ranked{Rank::of(c.cost, c.index_sum, c.path_id), held_at[i]};
        }
        std::size_t survivors = holders;
        if (survivors > kept) {
            const auto before = [](const Ranked& x, const Ranked& y) { return ranks_before(x.rank, y.rank); };
            std::nth_element(rank_of, rank_of + kept, rank_of + survivors, before);
            survivors = kept;
        }
        next_beam.resize(survivors);
        std::size_t first = 0;
        for (std::size_t i = 0; i < survivors; ++i) {
            const Ranked& r = rank_of[i];
            const Successor& c = child[r.child];
            SegmentArena::Index history = parents[candidate[r.child].parent].history;
            if (c.closes) {
                const PathState& q = c.state;
                history = arena.push(SegmentEnd{q.closed_hyp_idx, q.closed_ref_idx, static_cast<double>(c.closed_cost)}, history);
            }
            if (ranks_before(r.rank, rank_of[first].rank)) first = i;
            next_beam[i] = BeamPath{c.state, r.rank.cost_bits, history};
        }
        beam.swap(next_beam);
        counts.largest_beam = std::max<std::uint64_t>(counts.largest_beam, beam.size());

        // Commit to a path that leads its iteration on an unambiguous match.
        if (!beam.empty() && beam[first].state.at_unambiguous_match) {
            if (first != 0) beam[0] = beam[first];
            beam.resize(1);
            admitted.clear();
        }
        if (!beam.empty()) {
            std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
            std::int32_t highest = std::numeric_limits<std::int32_t>::min();
            for (const BeamPath& p : beam) {
                lowest = std::min(lowest, p.state.ref_idx + p.state.hyp_idx);
                highest = std::max(highest, p.state.ref_idx + p.state.hyp_idx);
            }
            admitted.forget_unreachable(lowest);
            highest_child_sum = highest + 2;
        }
        if (arena.size() >= compact_at) {
            arena.compact([&](auto&& visit) {
                for (BeamPath& p : beam) visit(p.history);
                visit(winner_history);
            });
            compact_at = std::max(FIRST_COMPACTION, 2 * arena.size());
        }
    }
    return has_winner ? arena.to_vector(winner_history) : std::vector<SegmentEnd>{};
}

}  // namespace sorvik
