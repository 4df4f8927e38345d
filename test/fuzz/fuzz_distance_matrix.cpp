// libFuzzer target: compute_distance_matrix on arbitrary token sequences under
// both cost models, checked against the defining recurrence.

#include <cstddef>
#include <cstdint>

#include "test/fuzz/distance_matrix_case.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sorvik::fuzz::run_distance_matrix_case(data, size);
    return 0;
}
