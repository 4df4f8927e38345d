// libFuzzer target: the distances without a matrix against the plain
// dynamic programme.

#include <cstddef>
#include <cstdint>

#include "test/fuzz/levenshtein_distance_case.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sorvik::fuzz::run_levenshtein_distance_case(data, size);
    return 0;
}
