#pragma once

// The entry points of the tools binary, one per exported function, each
// defined in its own file of this folder.

#include <napi.h>

namespace sorvik::binding::tools {

// findOptimalCells(ref, hyp): backtrace nodes and unambiguous matches of two
// delimited texts (find_optimal_cells_entry.cpp).
Napi::Value find_optimal_cells(const Napi::CallbackInfo& info);

// alignDelimited(input, beamSize, windowLength): the beam search over two
// delimited texts of any length, in pieces (align_delimited_entry.cpp).
Napi::Value align_delimited(const Napi::CallbackInfo& info);

}  // namespace sorvik::binding::tools
