// The input area and the result parts of the WebAssembly build; see
// buffers.hpp.

#include "wasm/buffers.hpp"

#include <cstdint>

#include "wasm/failure.hpp"

namespace sorvik::wasm {

namespace {

// 8-byte words, so that every input laid out at a multiple of 8 is aligned
// for doubles.
std::vector<std::uint64_t> input_area;
std::vector<unsigned char> result_parts[RESULT_PARTS];

}  // namespace

void set_result(int part, const void* data, std::size_t bytes) {
    std::vector<unsigned char>& target = result_parts[part];
    target.resize(bytes);
    if (bytes > 0) std::memcpy(target.data(), data, bytes);
}

}  // namespace sorvik::wasm

// The input area, at least `bytes` long and 8-byte aligned, or null when
// memory cannot grow that far. Its previous content may be lost.
SORVIK_WEB_EXPORT("sorvik_input") void* sorvik_input(std::size_t bytes) {
    void* area = nullptr;
    sorvik::wasm::guarded_call([&] {
        auto& input = sorvik::wasm::input_area;
        if (input.size() * 8 < bytes) {
            input.clear();
            input.shrink_to_fit();
            input.resize((bytes + 7) / 8);
        }
        area = input.data();
    });
    return area;
}

// The bytes of result part `part` of the last call.
SORVIK_WEB_EXPORT("sorvik_result") const void* sorvik_result(int part) {
    return sorvik::wasm::result_parts[part].data();
}

SORVIK_WEB_EXPORT("sorvik_result_size") std::size_t sorvik_result_size(int part) {
    return sorvik::wasm::result_parts[part].size();
}
