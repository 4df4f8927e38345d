#pragma once

// The positions and costs of one partial walk of the beam search, and its
// three kinds of step: each step is a handful of comparisons and at most one
// prefix-count test, no allocation.
//
// The steps work on this record alone; the segment end that a step closes is
// reported beside its successor rather than appended to a history, so that
// the search can keep histories only for the successors it keeps (Path adds
// the history for the walk as a value).

#include <cstdint>

#include "beam/alignment_input.hpp"
#include "matrix/op_type.hpp"

namespace sorvik::beam {

using matrix::OpType;

struct PathState {
    std::int32_t ref_idx = -1;  // last reference code point consumed; -1 before the first
    std::int32_t hyp_idx = -1;
    std::int32_t closed_ref_idx = -1;  // where the last segment was closed
    std::int32_t closed_hyp_idx = -1;
    // Costs are whole numbers, kept as integers: every step adds a small
    // whole number, so they are the same as in floating point, and integer
    // arithmetic lets the compiler add 0 or a cost without a branch.
    std::int64_t settled_cost = 0;      // closed segments, weighted by settle_segment
    std::int64_t pending_cost = 0;      // the open segment
    std::uint64_t path_id = 0;          // the step codes folded: id * 146527 + code, modulo 2^64
    bool at_unambiguous_match = false;  // set only by the step that made it
};

// A successor made by one step. When `closes` is set, the step closed a
// segment whose end is (closed_hyp_idx, closed_ref_idx, closed_cost) of the
// successor.
struct Successor {
    PathState state;
    bool closes = false;
    std::int64_t closed_cost = 0;
};

constexpr std::uint64_t PATH_ID_FACTOR = 146527;
constexpr char32_t SEGMENT_OPEN = U'<';
constexpr char32_t SEGMENT_CLOSE = U'>';

inline bool is_finished(const AlignmentInput& in, const PathState& p) noexcept {
    return p.ref_idx == in.ref_max_idx && p.hyp_idx == in.hyp_max_idx;
}

// 0 when the parent's position is a backtrace node, else 1: the surcharge of
// a step onto a typed character, asked once per parent.
inline std::int64_t surcharge_at(const AlignmentInput& in, const PathState& p) noexcept {
    return static_cast<std::int64_t>(!in.is_backtrace_node(p.hyp_idx, p.ref_idx));
}

// Moves the pending cost into settled_cost, twice when the segment consumed
// code points of both texts, and makes (hyp_index, ref_index) the last close.
inline void settle_segment(PathState& q, std::int32_t hyp_index, std::int32_t ref_index) noexcept {
    q.settled_cost += q.pending_cost;
    if (ref_index != q.closed_ref_idx && hyp_index != q.closed_hyp_idx) {
        q.settled_cost += q.pending_cost;
    }
    q.closed_hyp_idx = hyp_index;
    q.closed_ref_idx = ref_index;
    q.pending_cost = 0;
}

// Closes the open segment at (hyp_index, ref_index) when it is an insertion
// segment (the reference has not moved since the last close) that consumed a
// mapped hypothesis position; otherwise changes nothing.
inline void close_insertion_segment(const AlignmentInput& in, Successor& s, std::int32_t hyp_index,
                                    std::int32_t ref_index) noexcept {
    PathState& q = s.state;
    if (ref_index != q.closed_ref_idx || !has_mapped_position(in.hyp_mapped_prefix, q.closed_hyp_idx, hyp_index)) {
        return;
    }
    s.closes = true;
    s.closed_cost = q.pending_cost;
    settle_segment(q, hyp_index, ref_index);
}

// Closes the open segment at the successor's own position; false, with
// nothing changed, when it cannot be closed there.
inline bool close_segment(const AlignmentInput& in, Successor& s) noexcept {
    PathState& q = s.state;
    const std::int32_t h = q.hyp_idx;
    const std::int32_t r = q.ref_idx;
    if (!has_mapped_position(in.ref_mapped_prefix, q.closed_ref_idx, r)) {
        return false;
    }
    if (h != q.closed_hyp_idx) {
        // Both texts moved: a segment of the reference aligned with hypothesis
        // material, which must itself contain a mapped position.
        if (!has_mapped_position(in.hyp_mapped_prefix, q.closed_hyp_idx, h)) {
            return false;
        }
        q.at_unambiguous_match = q.pending_cost == 0 && in.is_unambiguous_match(h, r);
    }
    s.closes = true;
    s.closed_cost = q.pending_cost;
    settle_segment(q, h, r);
    return true;
}

namespace detail {

inline void begin_step(const PathState& p, OpType code, Successor& s) noexcept {
    s.state = p;
    s.state.at_unambiguous_match = false;
    s.state.path_id = p.path_id * PATH_ID_FACTOR + static_cast<std::uint64_t>(code);
    s.closes = false;
}

// 1 onto an untyped character, else 2 plus the surcharge. Arithmetic rather
// than a choice: the types of neighbouring characters follow no pattern a
// branch predictor could learn.
inline std::int64_t single_step_cost(std::int32_t char_type, std::int64_t surcharge) noexcept {
    return 1 + static_cast<std::int64_t>(char_type != 0) * (1 + surcharge);
}

}  // namespace detail

// An insertion: consumes one hypothesis code point alone. Refused only at the
// end of the hypothesis. `surcharge` is surcharge_at(in, p).
inline bool step_hyp(const AlignmentInput& in, const PathState& p, std::int64_t surcharge, Successor& s) noexcept {
    const std::int32_t h = p.hyp_idx;
    if (h >= in.hyp_max_idx) return false;
    detail::begin_step(p, OpType::INSERT, s);
    s.state.hyp_idx = h + 1;
    s.state.pending_cost += detail::single_step_cost(in.hyp_char_types[h + 1], surcharge);
    if (in.hyp[h + 1] == SEGMENT_CLOSE) {
        close_insertion_segment(in, s, h + 1, p.ref_idx);
    }
    return true;
}

// A deletion: consumes one reference code point alone. A "<" first closes
// the hypothesis material consumed since the last close; a ">" must close
// the segment, or the step is refused.
inline bool step_ref(const AlignmentInput& in, const PathState& p, std::int64_t surcharge, Successor& s) noexcept {
    const std::int32_t r = p.ref_idx;
    if (r >= in.ref_max_idx) return false;
    detail::begin_step(p, OpType::DELETE, s);
    s.state.ref_idx = r + 1;
    const char32_t consumed = in.ref[r + 1];
    if (consumed == SEGMENT_OPEN) {
        close_insertion_segment(in, s, p.hyp_idx, r);
    }
    s.state.pending_cost += detail::single_step_cost(in.ref_char_types[r + 1], surcharge);
    return consumed != SEGMENT_CLOSE || close_segment(in, s);
}

// A match or a substitution: consumes one code point of each text. A
// substitution with an untyped character on either side is refused; the
// reference code point decides about "<" and ">" as for step_ref.
inline bool step_diagonal(const AlignmentInput& in, const PathState& p, std::int64_t surcharge, Successor& s) noexcept {
    const std::int32_t r = p.ref_idx;
    const std::int32_t h = p.hyp_idx;
    if (r >= in.ref_max_idx || h >= in.hyp_max_idx) return false;
    const char32_t ref_char = in.ref[r + 1];
    const bool match = ref_char == in.hyp[h + 1];
    const std::int32_t ref_type = in.ref_char_types[r + 1];
    const std::int32_t hyp_type = in.hyp_char_types[h + 1];
    if (!match && (ref_type == 0 || hyp_type == 0)) return false;
    // A diagonal step is a SUBSTITUTE for path_id even when it matches.
    detail::begin_step(p, OpType::SUBSTITUTE, s);
    s.state.ref_idx = r + 1;
    s.state.hyp_idx = h + 1;
    if (ref_char == SEGMENT_OPEN) {
        close_insertion_segment(in, s, h, r);
    }
    // Nothing for a match; a substitution costs 2 between characters of one
    // type, 3 between types, plus the surcharge (see single_step_cost).
    s.state.pending_cost +=
        static_cast<std::int64_t>(!match) * (2 + static_cast<std::int64_t>(ref_type != hyp_type) + surcharge);
    return ref_char != SEGMENT_CLOSE || close_segment(in, s);
}

// settled_cost as it would be if the open segment were settled where p stands.
// Without a branch, as single_step_cost.
inline std::int64_t projected_cost(const PathState& p) noexcept {
    const std::int64_t cost = p.settled_cost + p.pending_cost;
    const bool both_moved = (p.ref_idx != p.closed_ref_idx) & (p.hyp_idx != p.closed_hyp_idx);
    return cost + static_cast<std::int64_t>(both_moved) * p.pending_cost;
}

// A projected cost per consumed code point of both texts, plus one, for a
// path whose ref_idx + hyp_idx is `consumed`.
inline double normalized_cost(std::int64_t projected, std::int32_t consumed) noexcept {
    return static_cast<double>(projected) / (static_cast<double>(consumed) + 3.0);
}

inline double normalized_cost(const PathState& p) noexcept {
    return normalized_cost(projected_cost(p), p.ref_idx + p.hyp_idx);
}

namespace detail {

constexpr std::uint64_t FNV_PRIME = 0x100000001b3ULL;
constexpr std::uint64_t FNV_PRIME_POW5 = FNV_PRIME * FNV_PRIME * FNV_PRIME * FNV_PRIME * FNV_PRIME;

// Hashes all eight bytes of `bits`, least significant first.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((noinline))
#endif
inline std::uint64_t
fnv_eight_bytes(std::uint64_t x, std::uint64_t bits) noexcept {
    for (int byte = 0; byte < 8; ++byte, bits >>= 8) x = (x ^ (bits & 0xFF)) * FNV_PRIME;
    return x;
}

// Hashes the eight bytes of `field` widened to 64 bits, least significant
// first. A field below 2^24 has five zero bytes on top, and hashing a zero
// byte only multiplies by the prime, so they are one multiplication; only -1
// (before the first close) and huge positions take the byte loop.
inline std::uint64_t fnv_field(std::uint64_t x, std::int32_t field) noexcept {
    const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(field));
    if (bits >= (std::uint64_t{1} << 24)) return fnv_eight_bytes(x, bits);
    x = (x ^ (bits & 0xFF)) * FNV_PRIME;
    x = (x ^ ((bits >> 8) & 0xFF)) * FNV_PRIME;
    x = (x ^ (bits >> 16)) * FNV_PRIME;
    return x * FNV_PRIME_POW5;
}

}  // namespace detail

// FNV-1a (start value 0x14650fb0739d0383) over the four position fields,
// each widened to 64 bits and taken least significant byte first: the state
// by which the search merges paths.
inline std::uint64_t identity_hash(const PathState& p) noexcept {
    std::uint64_t x = 0x14650fb0739d0383ULL;
    x = detail::fnv_field(x, p.hyp_idx);
    x = detail::fnv_field(x, p.ref_idx);
    x = detail::fnv_field(x, p.closed_hyp_idx);
    x = detail::fnv_field(x, p.closed_ref_idx);
    return x;
}

}  // namespace sorvik::beam
