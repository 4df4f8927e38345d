#pragma once

#include <node_api.h>

#include "../matrix/distance_matrix.hpp"
#include "environment_data.hpp"
#include "scratch_buffer.hpp"

namespace sorvik::binding {

// The matrices of one computation as JavaScript arrays of row arrays.
// backtrace is null when the filler makes no backtrace matrix.
struct JsMatrices {
    napi_value score = nullptr;
    napi_value backtrace = nullptr;
};

// Runs `filler` to the end and hands its rows to JavaScript as they are made.
// Rows are computed a chunk at a time (about 64K cells, both matrices side by
// side) into `scratch` (or a larger buffer of this call when a chunk of one
// row does not fit) and turned into row arrays by the row appender, so that native memory stays at one chunk and no
// per-cell handle outlives its chunk. Each row array gets its final length
// and is filled by index; every element is the cell's value as a number.
JsMatrices distance_matrices_to_js(napi_env env, const EnvironmentData& data, const ScratchBuffer& scratch,
                                   DistanceRowFiller& filler);

}  // namespace sorvik::binding
