#pragma once

// identity_hash for the paths of one search at a fraction of its cost: the
// hash state after the first field (hyp_idx) is looked up in a table built
// once per search (one entry per hypothesis position), and the three other
// fields, when all lie below 2^24, take three byte steps each, when all lie
// below 2^16 two, and when all lie below 2^8 (every position of a sentence)
// one: a zero byte's step only multiplies by the prime, so the zero bytes
// above a field's last nonzero one are one multiplication with its step.
// The result is the same FNV value bit for bit.

#include <cstdint>
#include <vector>

#include "beam/alignment_input.hpp"
#include "beam/path_state.hpp"

namespace sorvik::beam {

class IdentityHasher {
public:
    explicit IdentityHasher(const AlignmentInput& in) {
        after_hyp_.reserve(in.hyp.size() + 1);
        for (std::int32_t h = -1; h <= in.hyp_max_idx; ++h) {
            after_hyp_.push_back(detail::fnv_field(START, h));
        }
    }

    // identity_hash(p), for a p of the search's input.
    std::uint64_t operator()(const PathState& p) const noexcept {
        std::uint64_t x = after_hyp_[static_cast<std::size_t>(p.hyp_idx + 1)];
        const auto all = static_cast<std::uint32_t>(p.ref_idx | p.closed_hyp_idx | p.closed_ref_idx);
        if (all < (std::uint32_t{1} << 8)) {
            x = (x ^ static_cast<std::uint32_t>(p.ref_idx)) * PRIME_POW8;
            x = (x ^ static_cast<std::uint32_t>(p.closed_hyp_idx)) * PRIME_POW8;
            return (x ^ static_cast<std::uint32_t>(p.closed_ref_idx)) * PRIME_POW8;
        }
        if (all < (std::uint32_t{1} << 16)) {
            x = two_byte_field(x, static_cast<std::uint32_t>(p.ref_idx));
            x = two_byte_field(x, static_cast<std::uint32_t>(p.closed_hyp_idx));
            return two_byte_field(x, static_cast<std::uint32_t>(p.closed_ref_idx));
        }
        if (all >= (std::uint32_t{1} << 24)) {
            // A -1 or a huge position among them.
            x = detail::fnv_field(x, p.ref_idx);
            x = detail::fnv_field(x, p.closed_hyp_idx);
            return detail::fnv_field(x, p.closed_ref_idx);
        }
        x = small_field(x, static_cast<std::uint32_t>(p.ref_idx));
        x = small_field(x, static_cast<std::uint32_t>(p.closed_hyp_idx));
        return small_field(x, static_cast<std::uint32_t>(p.closed_ref_idx));
    }

private:
    static constexpr std::uint64_t START = 0x14650fb0739d0383ULL;
    static constexpr std::uint64_t PRIME_POW6 = detail::FNV_PRIME_POW5 * detail::FNV_PRIME;
    static constexpr std::uint64_t PRIME_POW7 = PRIME_POW6 * detail::FNV_PRIME;
    static constexpr std::uint64_t PRIME_POW8 = PRIME_POW7 * detail::FNV_PRIME;

    // A field below 2^16: two byte steps, the second's multiplication and
    // the six zero bytes above it one multiplication by the prime to the
    // seventh.
    static std::uint64_t two_byte_field(std::uint64_t x, std::uint64_t bits) noexcept {
        x = (x ^ (bits & 0xFF)) * detail::FNV_PRIME;
        return (x ^ (bits >> 8)) * PRIME_POW7;
    }

    // Three byte steps; the third one's multiplication and the five zero
    // bytes above it are one multiplication by the prime to the sixth. The
    // field comes widened to 64 bits, so no extracted byte is widened again.
    static std::uint64_t small_field(std::uint64_t x, std::uint64_t bits) noexcept {
        x = (x ^ (bits & 0xFF)) * detail::FNV_PRIME;
        x = (x ^ ((bits >> 8) & 0xFF)) * detail::FNV_PRIME;
        return (x ^ (bits >> 16)) * PRIME_POW6;
    }

    std::vector<std::uint64_t> after_hyp_;  // by hyp_idx + 1
};

}  // namespace sorvik::beam
