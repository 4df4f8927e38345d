// libFuzzer target: the alignment preparation's optimal cells against full
// matrices, and its pieces (see optimal_cells_case.hpp).

#include <cstddef>
#include <cstdint>

#include "test/fuzz/optimal_cells_case.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sorvik::fuzz::run_optimal_cells_case(data, size);
    return 0;
}
