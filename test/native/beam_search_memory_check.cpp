// The memory of a search with a beam far larger than the paths that exist:
// every allocation of this program is counted (operator new replaced), and a
// search with the largest beam size must take no more than one whose beam
// size is just the most paths its beam ever held. Its own program, so that
// the counting allocator serves no other test.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "beam/beam_search.hpp"
#include "test/inputs/synthetic_document.hpp"

namespace {

std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;

void* counted_allocation(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    live_bytes += malloc_usable_size(p);
    if (live_bytes > peak_bytes) peak_bytes = live_bytes;
    return p;
}

void counted_release(void* p) noexcept {
    if (p == nullptr) return;
    live_bytes -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { counted_release(p); }
void operator delete[](void* p) noexcept { counted_release(p); }
void operator delete(void* p, std::size_t) noexcept { counted_release(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_release(p); }

namespace sorvik {

using beam::AlignmentInput;
using beam::beam_search;
using beam::BeamSearchCounts;
using beam::SegmentEnd;
namespace {

// The peak of the bytes allocated during the search, above what was live
// before it.
std::size_t search_peak(const AlignmentInput& in, std::int32_t beam_size, std::vector<SegmentEnd>& ends,
                        BeamSearchCounts& counts) {
    const std::size_t before = live_bytes;
    peak_bytes = live_bytes;
    ends = beam_search(in, beam_size, std::size_t{1} << 12, counts);
    return peak_bytes - before;
}

TEST(BeamSearchMemory, ABeamSizeBeyondThePathsThatExistReservesNothingForIt) {
    // Short enough that a beam without a cut stays small; long enough that
    // it holds thousands of paths.
    const AlignmentInput in = testing::synthetic_document(48, 3);
    std::vector<SegmentEnd> unbounded;
    BeamSearchCounts counts;
    const std::size_t largest = search_peak(in, std::numeric_limits<std::int32_t>::max(), unbounded, counts);
    ASSERT_GT(counts.largest_beam, 1000u);
    ASSERT_FALSE(unbounded.empty());

    std::vector<SegmentEnd> bounded;
    BeamSearchCounts bounded_counts;
    const std::size_t just_enough =
        search_peak(in, static_cast<std::int32_t>(counts.largest_beam), bounded, bounded_counts);
    EXPECT_EQ(bounded, unbounded);
    EXPECT_EQ(bounded_counts.children, counts.children);
    // The same search, so the same memory, up to the growth steps of its
    // arrays; nothing of the order of 2^31 paths.
    EXPECT_LE(largest, just_enough + just_enough / 4) << largest << " bytes against " << just_enough;
    EXPECT_LT(largest, std::size_t{200} << 20);
}

}  // namespace
}  // namespace sorvik
