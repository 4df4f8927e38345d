// libFuzzer target: beam_search (see beam_search_case.hpp).

#include <cstddef>
#include <cstdint>

#include "test/fuzz/beam_search_case.hpp"

// Discards the segment-end count; a failed check escapes as an uncaught exception, which libFuzzer
// reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sorvik::fuzz::run_beam_search_case(data, size);
    return 0;
}
