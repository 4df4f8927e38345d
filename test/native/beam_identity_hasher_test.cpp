// The search's identity hasher against the byte-by-byte identity_hash.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "beam/identity_hasher.hpp"
#include "test/native/beam_test_inputs.hpp"

namespace sorvik {

using beam::AlignmentInput;
using beam::identity_hash;
using beam::IdentityHasher;
using beam::PathState;
namespace {

// Compares the two hashes over 6 hypothesis indices and 12 values for each of the other three
// fields, 10368 states in all, so that a wrong shortcut for one field is met beside every listed
// value of the others.
TEST(IdentityHasher, EqualsTheByteLoopOnEveryKindOfField) {
    // Around the bounds of the shortcut: -1, 0, byte edges, 2^24 - 1 and
    // 2^24, the largest position.
    const std::int32_t values[] = {-1,
                                   0,
                                   1,
                                   255,
                                   256,
                                   65535,
                                   65536,
                                   (1 << 24) - 1,
                                   1 << 24,
                                   (1 << 24) + 1,
                                   std::numeric_limits<std::int32_t>::max(),
                                   -2};
    const AlignmentInput in = test::make_input("<ab>", "<abc>");
    const IdentityHasher hash(in);
    // The hypothesis index stays within the input the hasher was built from, here -1 to 4, while
    // the other three go far outside it and must still hash alike.
    for (std::int32_t h = -1; h <= in.hyp_max_idx; ++h) {
        for (const std::int32_t r : values) {
            for (const std::int32_t ch : values) {
                for (const std::int32_t cr : values) {
                    PathState p;
                    p.hyp_idx = h;
                    p.ref_idx = r;
                    p.closed_hyp_idx = ch;
                    p.closed_ref_idx = cr;
                    // ASSERT ends the test at the first mismatch instead of reporting thousands.
                    ASSERT_EQ(hash(p), identity_hash(p)) << h << " " << r << " " << ch << " " << cr;
                }
            }
        }
    }
}

}  // namespace
}  // namespace sorvik
