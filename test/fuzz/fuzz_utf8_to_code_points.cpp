// libFuzzer target: utf8_to_code_points (see utf8_to_code_points_case.hpp).

#include <cstddef>
#include <cstdint>

#include "test/fuzz/utf8_to_code_points_case.hpp"

// Runs one case per input and returns 0, which leaves libFuzzer free to keep it in the corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sorvik::fuzz::run_utf8_to_code_points_case(data, size);
    return 0;
}
