// libFuzzer target: split_code_points on arbitrary bytes.

#include <cstddef>
#include <cstdint>

#include "test/fuzz/split_code_points_case.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sorvik::fuzz::run_split_code_points_case(data, size);
    return 0;
}
