#include "beam/beam_search.hpp"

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

#include "beam/admitted_costs.hpp"
#include "beam/identity_hasher.hpp"
#include "beam/path_state.hpp"
#include "beam/segment_arena.hpp"

namespace sorvik::beam {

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
    std::uint32_t parent;    // index in the beam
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

// Room for 4096 admitted identities, or for as many as the search can meet
// when that is fewer: no more than the children it can make (three per beam
// path per iteration, one iteration per character of both texts plus one),
// and no more than the distinct pairs of a position and a last close. A
// short alignment then does not pay for clearing a large table.
std::size_t expected_identities(const AlignmentInput& input, std::size_t kept) {
    const std::size_t positions = (input.ref.size() + 1) * (input.hyp.size() + 1);
    const std::size_t iterations = input.ref.size() + input.hyp.size() + 1;
    std::size_t expected = INITIAL_BEST_COSTS;
    if (kept < expected) expected = std::min(expected, 3 * std::max<std::size_t>(kept, 1) * iterations);
    if (positions < INITIAL_BEST_COSTS) expected = std::min(expected, positions * positions);
    return expected;
}

// The slots of the tables of the last search on this thread, for the next
// one: most searches make tables of the same few sizes, and clearing new
// ones costs a short search much of its time. Only tables up to twice the
// size a search makes at first (the size to which most searches over a
// sentence grow theirs) are kept: at most 768 KiB per thread, and a long
// search leaves nothing larger behind. A search takes them for its life, so
// one started meanwhile (none is, but nothing forbids it) makes its own.
struct SpareTables {
    IdentityTable::Storage first;
    IdentityTable::Storage second;
};
thread_local SpareTables spare_tables;

constexpr std::size_t LARGEST_SPARE_SLOTS = 4 * INITIAL_BEST_COSTS;  // of 24 bytes

// Keeps `released` as the spare when it is not too large and has no fewer
// slots than the spare it would replace.
void keep_spare(IdentityTable::Storage&& released, IdentityTable::Storage& spare) noexcept {
    if (released.slots.size() <= LARGEST_SPARE_SLOTS && released.slots.size() >= spare.slots.size()) {
        spare = std::move(released);
    }
}

// One search: its tables, its beam and the best finished path so far. Each
// iteration runs four phases, one function each: expand the beam into
// candidates, admit them against the lowest costs of their identities,
// keep the first beam_size of them in beam order, then commit or forget.
class Search {
public:
    Search(const AlignmentInput& input, std::size_t kept, std::size_t forget_after, BeamSearchCounts& counts)
        : input_(input), kept_(kept),
          admitted_(expected_identities(input, kept), forget_after, spare_tables.first, spare_tables.second),
          hash_(input),
          counts_(counts), beam_{BeamPath{PathState{}, Rank::of(0, -2, 0).cost_bits, SegmentArena::EMPTY}} {}

    ~Search() {
        keep_spare(admitted_.release_first(), spare_tables.first);
        keep_spare(admitted_.release_second(), spare_tables.second);
    }

    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    std::vector<SegmentEnd> run() {
        while (!beam_.empty()) {
            admitted_.next_iteration();
            ++counts_.iterations;
            const std::uint32_t made = expand();
            const std::uint32_t holders = admit(made);
            const std::size_t first = keep_first(holders);
            commit_or_forget(first);
        }
        return has_winner_ ? arena_.to_vector(winner_history_) : std::vector<SegmentEnd>{};
    }

private:
    // Moves finished paths out of the beam (only the first in final_order
    // can win, and final_order is strict, so keeping it alone is keeping
    // the whole list) and makes the candidates of the others; returns their
    // number.
    std::uint32_t expand() {
        // Children are counted in 32 bits; a beam of more than a billion
        // paths would not fit in memory anyway.
        if (beam_.size() > UINT32_MAX / 3) throw std::length_error("Too many paths in the beam");
        const auto beam_count = static_cast<std::uint32_t>(beam_.size());
        // The arrays only grow: their elements are overwritten, not built.
        if (candidates_.size() < 3 * std::size_t{beam_count}) {
            children_.resize(3 * std::size_t{beam_count});
            candidates_.resize(3 * std::size_t{beam_count});
            held_.resize(3 * std::size_t{beam_count});
            ranked_.resize(3 * std::size_t{beam_count});
        }
        // Written through a pointer: this runs for every child, and a
        // push_back's capacity test is a large part of what it does.
        Candidate* const candidate = candidates_.data();
        Successor* const child = children_.data();
        std::uint32_t made = 0;
        // Each step writes a local successor, which the compiler keeps in
        // registers; the candidate is made of it there and the record stored
        // once. (Stepping into the array itself would read fields back right
        // after the wider stores of the state's copy, which stalls.)
        Successor next;
        const auto made_by = [&](std::uint32_t parent) {
            const PathState& q = next.state;
            candidate[made] = Candidate{hash_(q), projected_cost(q), q.path_id, q.ref_idx + q.hyp_idx, parent};
            child[made] = next;
            ++made;
        };
        for (std::uint32_t parent = 0; parent < beam_count; ++parent) {
            const BeamPath& p = beam_[parent];
            if (is_finished(input_, p.state)) {
                if (!has_winner_ || finishes_before(p.state, winner_)) {
                    has_winner_ = true;
                    winner_ = p.state;
                    winner_history_ = p.history;
                }
                continue;
            }
            const std::int64_t surcharge = surcharge_at(input_, p.state);
            // The three steps written out, in the order of expand, so that
            // each is inlined.
            if (step_hyp(input_, p.state, surcharge, next)) made_by(parent);
            if (step_ref(input_, p.state, surcharge, next)) made_by(parent);
            if (step_diagonal(input_, p.state, surcharge, next)) made_by(parent);
        }
        counts_.children += made;
        return made;
    }

    // Admits the candidates against the lowest cost of their identity and
    // keeps, per identity, the one that stays of this iteration; returns
    // how many are held, their indices in held_.
    std::uint32_t admit(std::uint32_t made) {
        const std::uint32_t stamp = admitted_.stamp();
        const Candidate* const candidate = candidates_.data();
        std::uint32_t* const held_at = held_.data();
        std::uint32_t holders = 0;
        const BeamPath* const parents = beam_.data();
        IdentityTable& table = admitted_.young();
        table.reserve(made);
        const IdentityTable::Probe young = table.probe();
        const IdentityTable::Probe old = admitted_.old().probe();
        const std::int32_t old_max = admitted_.old_max_index_sum();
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
                // The old slot only where it will be read, chosen without a
                // branch (whether it is read follows no pattern): else the
                // young one once more.
                const Candidate& ahead = candidate[k + AHEAD];
                const IdentityTable::Slot* const home = young.home_of(ahead.identity);
                const IdentityTable::Slot* const older = old.home_of(ahead.identity);
                IdentityTable::Probe::prefetch_slot(home);
                IdentityTable::Probe::prefetch_slot(ahead.index_sum <= old_max ? older : home);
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
                    (cost == slot->cost &&
                     ranks_before(parents[c.parent].rank(), parents[candidate[holder].parent].rank()))) {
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
        table.added(added, highest_child_sum_);
        return holders;
    }

    // Makes the next beam of the first beam_size held candidates in beam
    // order, unordered, each with its history;
    // returns the index of the first of them in beam order.
    std::size_t keep_first(std::uint32_t holders) {
        const Candidate* const candidate = candidates_.data();
        const std::uint32_t* const held_at = held_.data();
        Ranked* const rank_of = ranked_.data();
        for (std::uint32_t i = 0; i < holders; ++i) {
            const Candidate& c = candidate[held_at[i]];
            rank_of[i] = Ranked{Rank::of(c.cost, c.index_sum, c.path_id), held_at[i]};
        }
        std::size_t survivors = holders;
        if (survivors > kept_) {
            const auto before = [](const Ranked& x, const Ranked& y) { return ranks_before(x.rank, y.rank); };
            std::nth_element(rank_of, rank_of + kept_, rank_of + survivors, before);
            survivors = kept_;
        }
        next_beam_.resize(survivors);
        std::size_t first = 0;
        for (std::size_t i = 0; i < survivors; ++i) {
            const Ranked& r = rank_of[i];
            const BeamPath& parent = beam_[candidate[r.child].parent];
            const Successor& child = children_[r.child];
            SegmentArena::Index history = parent.history;
            if (child.closes) {
                const PathState& q = child.state;
                history = arena_.push(
                    SegmentEnd{q.closed_hyp_idx, q.closed_ref_idx, static_cast<double>(child.closed_cost)}, history);
            }
            if (ranks_before(r.rank, rank_of[first].rank)) first = i;
            // Field by field: a whole record built first would be copied
            // with wide loads across its narrower stores, which stalls.
            BeamPath& kept_path = next_beam_[i];
            kept_path.state = child.state;
            kept_path.cost_bits = r.rank.cost_bits;
            kept_path.history = history;
        }
        beam_.swap(next_beam_);
        counts_.largest_beam = std::max<std::uint64_t>(counts_.largest_beam, beam_.size());
        return first;
    }

    // Commits to a path that leads its iteration on an unambiguous match,
    // lets the admitted costs forget what no path can meet again, and
    // compacts the histories now and then.
    void commit_or_forget(std::size_t first) {
        if (!beam_.empty() && beam_[first].state.at_unambiguous_match) {
            if (first != 0) beam_[0] = beam_[first];
            beam_.resize(1);
            admitted_.clear();
        }
        if (!beam_.empty()) {
            std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
            std::int32_t highest = std::numeric_limits<std::int32_t>::min();
            for (const BeamPath& p : beam_) {
                lowest = std::min(lowest, p.state.ref_idx + p.state.hyp_idx);
                highest = std::max(highest, p.state.ref_idx + p.state.hyp_idx);
            }
            admitted_.forget_unreachable(lowest);
            // No child of the beam has a larger index sum: a step adds 1 or 2.
            highest_child_sum_ = highest + 2;
        }
        if (arena_.size() >= compact_at_) {
            arena_.compact([&](auto&& visit) {
                for (BeamPath& p : beam_) visit(p.history);
                visit(winner_history_);
            });
            compact_at_ = std::max(FIRST_COMPACTION, 2 * arena_.size());
        }
    }

    const AlignmentInput& input_;
    const std::size_t kept_;
    AdmittedCosts admitted_;
    const IdentityHasher hash_;
    BeamSearchCounts& counts_;
    SegmentArena arena_;
    std::size_t compact_at_ = FIRST_COMPACTION;
    std::vector<BeamPath> beam_;
    std::vector<BeamPath> next_beam_;
    std::vector<Successor> children_;    // of this iteration, by index
    std::vector<Candidate> candidates_;  // of children, by index
    std::vector<std::uint32_t> held_;    // per held identity, its index in candidates_
    std::vector<Ranked> ranked_;
    bool has_winner_ = false;
    PathState winner_;
    SegmentArena::Index winner_history_ = SegmentArena::EMPTY;
    std::int32_t highest_child_sum_ = 0;
};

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
    return Search(input, static_cast<std::size_t>(beam_size), forget_after, counts).run();
}

}  // namespace sorvik::beam
