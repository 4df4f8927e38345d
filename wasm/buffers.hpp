#pragma once

// The memory that the WebAssembly build shares with its JavaScript side: one
// input area that JavaScript fills before a call, and the parts of the last
// call's result, which JavaScript copies out before the next call. Both are
// reused from call to call and grow as needed; O(size) per copy.

#include <cstddef>
#include <cstring>
#include <vector>

namespace sorvik::wasm {

// Result parts a call may set (the counts of a scoring call, the two
// arrays of findOptimalCells, ...).
constexpr int RESULT_PARTS = 3;

// Sets result part `part` to a copy of `values`.
void set_result(int part, const void* data, std::size_t bytes);

template <typename T>
void set_result(int part, const std::vector<T>& values) {
    set_result(part, values.data(), values.size() * sizeof(T));
}

}  // namespace sorvik::wasm
