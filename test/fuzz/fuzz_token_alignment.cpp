// libFuzzer target: align_tokens against the full-matrix walk (see
// token_alignment_case.hpp).

#include <cstddef>
#include <cstdint>

#include "test/fuzz/token_alignment_case.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sorvik::fuzz::run_token_alignment_case(data, size);
    return 0;
}
