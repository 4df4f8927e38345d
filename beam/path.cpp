/*
 * Extends alignment walks one step at a time and prices them: a step copies its parent, advances
 * one or both positions and adds its cost to pending_cost. The characters "<" and ">" decide when
 * that cost is recorded as a segment end and moved into settled_cost. Because closing zeroes the
 * pending cost, the order of charging and closing inside a step decides which segment pays for a
 * character. The hash and cost functions at the end only read a path, giving a key for its
 * positions and values to compare it by.
 */
#include "path.hpp"

#include <array>

namespace sorvik {

namespace {

constexpr char32_t SEGMENT_OPEN = U'<';
constexpr char32_t SEGMENT_CLOSE = U'>';
constexpr std::uint64_t PATH_ID_FACTOR = 146527;

// The parent's copy with the fields every step sets.
Path successor(const Path& p, StepCode code) {
    Path q = p;
    q.at_unambiguous_match = false;
    // Unsigned arithmetic wraps, so long walks are well defined. From 0, a STEP_HYP followed by a
    // STEP_REF gives 1, then 1 * 146527 + 2 = 146529.
    q.path_id = p.path_id * PATH_ID_FACTOR + code;
    return q;
}

// Taken at the parent's position, before the step.
double surcharge(const Path& p) noexcept {
    return p.src->is_backtrace_node(p.hyp_idx, p.ref_idx) ? 0.0 : 1.0;
}

double single_step_cost(std::int32_t char_type, const Path& p) noexcept {
    return char_type == 0 ? 1.0 : 2.0 + surcharge(p);
}

}  // namespace

Path start_path(const AlignmentInput& input) {
    Path p;
    p.src = &input;
    return p;
}

std::optional<Path> advance_hyp(const Path& p) {
    const AlignmentInput& in = *p.src;
    const std::int32_t h = p.hyp_idx;
    if (h >= in.hyp_max_idx) {
        return std::nullopt;
    }
    Path q = successor(p, STEP_HYP);
    q.hyp_idx = h + 1;
    // Priced from p, not q, because the surcharge belongs to the position being left. Charging
    // comes before the close below, so a ">" is paid for by the segment it ends.
    q.pending_cost += single_step_cost(in.hyp_char_types[h + 1], p);
    if (in.hyp[h + 1] == SEGMENT_CLOSE) {
        close_insertion_segment(q, h + 1, p.ref_idx);
    }
    return q;
}

std::optional<Path> advance_ref(const Path& p) {
    const AlignmentInput& in = *p.src;
    const std::int32_t r = p.ref_idx;
    if (r >= in.ref_max_idx) {
        return std::nullopt;
    }
    Path q = successor(p, STEP_REF);
    q.ref_idx = r + 1;
    const char32_t consumed = in.ref[r + 1];
    if (consumed == SEGMENT_OPEN) {
        // Closes at r, before the "<" is charged, so the "<" and its cost fall into the next
        // segment.
        close_insertion_segment(q, p.hyp_idx, r);
    }
    q.pending_cost += single_step_cost(in.ref_char_types[r + 1], p);
    if (consumed == SEGMENT_CLOSE && !close_segment(q)) {
        return std::nullopt;
    }
    return q;
}

std::optional<Path> advance_diagonal(const Path& p) {
    const AlignmentInput& in = *p.src;
    const std::int32_t r = p.ref_idx;
    const std::int32_t h = p.hyp_idx;
    if (r >= in.ref_max_idx || h >= in.hyp_max_idx) {
        return std::nullopt;
    }
    const char32_t ref_char = in.ref[r + 1];
    const bool match = ref_char == in.hyp[h + 1];
    const std::int32_t ref_type = in.ref_char_types[r + 1];
    const std::int32_t hyp_type = in.hyp_char_types[h + 1];
    // A type 0 character can be consumed diagonally only by an exact match; otherwise it needs a
    // single step.
    if (!match && (ref_type == 0 || hyp_type == 0)) {
        return std::nullopt;
    }
    Path q = successor(p, STEP_DIAGONAL);
    q.ref_idx = r + 1;
    q.hyp_idx = h + 1;
    if (ref_char == SEGMENT_OPEN) {
        close_insertion_segment(q, h, r);
    }
    if (!match) {
        // Ranges from 2 (same type, parent on a backtrace node) to 4 (different types, parent off
        // one).
        q.pending_cost += (ref_type == hyp_type ? 2.0 : 3.0) + surcharge(p);
    }
    if (ref_char == SEGMENT_CLOSE && !close_segment(q)) {
        return std::nullopt;
    }
    return q;
}

void expand_into(const Path& p, std::vector<Path>& successors) {
    if (std::optional<Path> q = advance_hyp(p)) {
        successors.push_back(std::move(*q));
    }
    if (std::optional<Path> q = advance_ref(p)) {
        successors.push_back(std::move(*q));
    }
    if (std::optional<Path> q = advance_diagonal(p)) {
        successors.push_back(std::move(*q));
    }
}

std::vector<Path> expand(const Path& p) {
    std::vector<Path> successors;
    successors.reserve(3);
    expand_into(p, successors);
    return successors;
}

void close_insertion_segment(Path& q, std::int32_t hyp_index, std::int32_t ref_index) {
    if (ref_index != q.closed_ref_idx ||
        !has_mapped_position(q.src->hyp_mapped_prefix, q.closed_hyp_idx, hyp_index)) {
        return;
    }
    // Recorded before settling, which zeroes pending_cost. The end therefore holds the unweighted
    // cost.
    q.segment_ends.push_back(SegmentEnd{hyp_index, ref_index, q.pending_cost});
    settle_segment(q, hyp_index, ref_index);
}

bool close_segment(Path& q) {
    const AlignmentInput& in = *q.src;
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
        // Every step except a match costs at least 1, so a zero pending cost means the segment
        // consists of matches alone. This must be read before settle_segment clears it.
        q.at_unambiguous_match = q.pending_cost == 0.0 && in.is_unambiguous_match(h, r);
    }
    q.segment_ends.push_back(SegmentEnd{h, r, q.pending_cost});
    settle_segment(q, h, r);
    return true;
}

void settle_segment(Path& q, std::int32_t hyp_index, std::int32_t ref_index) {
    q.settled_cost += q.pending_cost;
    // Compared before the closed indices are overwritten below. A pending cost of 3 adds 6 when
    // both texts moved, but 3 when only one did.
    if (ref_index != q.closed_ref_idx && hyp_index != q.closed_hyp_idx) {
        q.settled_cost += q.pending_cost;
    }
    q.closed_hyp_idx = hyp_index;
    q.closed_ref_idx = ref_index;
    q.pending_cost = 0;
}

namespace {

constexpr std::uint64_t FNV_PRIME = 0x100000001b3ULL;

// FNV_PRIME to the powers 0 to 8: hashing k zero bytes multiplies by
// FNV_PRIME^k, since x XOR 0 is x.
constexpr std::array<std::uint64_t, 9> fnv_prime_powers() {
    std::array<std::uint64_t, 9> powers{};
    powers[0] = 1;
    for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * FNV_PRIME;
    return powers;
}
constexpr std::array<std::uint64_t, 9> FNV_PRIME_POWERS = fnv_prime_powers();

// Hashes the eight bytes of `field` widened to 64 bits, least significant
// first. Positions are small and non-negative, so their high bytes are zero
// and are taken all at once.
std::uint64_t fnv_field(std::uint64_t x, std::int32_t field) noexcept {
    auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(field));
    if (field < 0) {
        for (int byte = 0; byte < 8; ++byte, bits >>= 8) x = (x ^ (bits & 0xFF)) * FNV_PRIME;
        return x;
    }
    std::size_t bytes = 0;
    for (; bits != 0; ++bytes, bits >>= 8) x = (x ^ (bits & 0xFF)) * FNV_PRIME;
    // For 300 (0x012C) the loop hashes 0x2C and 0x01, and the six remaining zero bytes become one
    // multiplication by FNV_PRIME^6. A field of 0 skips the loop and uses the eighth power.
    return x * FNV_PRIME_POWERS[8 - bytes];
}

}  // namespace

std::uint64_t identity_hash(const Path& p) noexcept {
    std::uint64_t x = 0x14650fb0739d0383ULL;
    x = fnv_field(x, p.hyp_idx);
    x = fnv_field(x, p.ref_idx);
    x = fnv_field(x, p.closed_hyp_idx);
    x = fnv_field(x, p.closed_ref_idx);
    return x;
}

double projected_cost(const Path& p) noexcept {
    const double cost = p.settled_cost + p.pending_cost;
    const bool both_moved = p.ref_idx != p.closed_ref_idx && p.hyp_idx != p.closed_hyp_idx;
    // Must stay in step with the weighting in settle_segment: settled 4 and pending 3 give 10 if
    // both texts moved, else 7.
    return both_moved ? cost + p.pending_cost : cost;
}

double normalized_cost(const Path& p) noexcept {
    const std::int32_t consumed = p.ref_idx + p.hyp_idx;
    // Indices start at -1, so the code points consumed number consumed + 2, and one more makes 3.
    // A fresh path divides by 1, never by zero.
    return projected_cost(p) / (static_cast<double>(consumed) + 3.0);
}

}  // namespace sorvik
