#pragma once

#include <node_api.h>

#include "../beam/alignment_input.hpp"

namespace sorvik::binding {

// Reads the argument object of sorvikBeamSearch: each property exactly once,
// by ordinary lookup, in the order ref, hyp, refMaxIndex, hypMaxIndex,
// refCharTypes, hypCharTypes, refIndexMap, hypIndexMap, backtraceNodeSet,
// unambiguousMatches; a failure stops the reading at that property. The
// prefix counts are then derived and the lengths checked (reference index,
// hypothesis index, then the two character-type arrays).
AlignmentInput parse_alignment_input(napi_env env, napi_value input);

}  // namespace sorvik::binding
