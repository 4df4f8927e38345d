// Conversions of native results into JavaScript values: the distance
// matrices, the segment ends of the beam search and the object holding both
// matrices. Linear in the cells; every array and object made here gets its
// elements and properties as own data properties, whatever the prototypes
// hold, and no user code runs while a result is built.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <vector>

#include "beam/segment_end.hpp"
#include "binding/sorvik_native/environment.hpp"
#include "matrix/distance_matrix.hpp"

namespace sorvik::binding::native {

using beam::SegmentEnd;
using matrix::DistanceRowFiller;

// The longest array a result holds: its rows have at most this many cells,
// and a matrix at most this many rows. V8 keeps an array whose length is set
// above it in a dictionary of its elements, many times larger than the
// dense store the heap guard counts on, and cannot make one much longer at
// all; a call whose matrix would need one is refused before it is computed.
constexpr std::size_t MAX_RESULT_ARRAY_LENGTH = std::size_t{1} << 25;

// Throws RangeFailure when a matrix for `ref_tokens` and `hyp_tokens` tokens
// would have rows, or a number of rows, above MAX_RESULT_ARRAY_LENGTH.
void check_matrix_shape(std::size_t ref_tokens, std::size_t hyp_tokens);

struct JsMatrices {
    napi_value score = nullptr;
    napi_value backtrace = nullptr;  // nullptr without backtrace
};

// Fills the matrices row by row with `filler` and turns them into arrays of
// row arrays of numbers. Rows cross to JavaScript in chunks through
// `scratch` (or a buffer of this call alone when one row does not fit).
JsMatrices distance_matrices_to_js(napi_env env, EnvironmentData& data, const ScratchBuffer& scratch,
                                   DistanceRowFiller& filler);

// { scoreMatrix, backtraceMatrix }, in this order.
napi_value matrices_object(napi_env env, const JsMatrices& matrices);

// One row [hyp_idx, ref_idx, cost] per segment end, in order.
napi_value segment_ends_to_js(napi_env env, EnvironmentData& data, const std::vector<SegmentEnd>& ends);

}  // namespace sorvik::binding::native
