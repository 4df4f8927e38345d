#pragma once

#include <node_api.h>

#include "../matrix/token_ids.hpp"
#include "../matrix/token_sequence.hpp"
#include "environment_data.hpp"
#include "scratch_buffer.hpp"

namespace sorvik::binding {

// A string becomes one token per code point (split_code_points of its UTF-8
// text); any other value is read as an array whose elements must be strings,
// each element becoming one whole token. The array's length is read again
// before every element, so a getter that shortens the array is honoured.
// Fails with the host's "array expected" (a plain Error) for a value that is
// neither, and "string expected" (a TypeError) for an element that is no
// string; an element getter's own exception passes through unchanged.
TokenSequence to_token_sequence(napi_env env, napi_value value);

// The ids of the tokens of `ref` and then of `hyp` (see TokenInterner), with
// the failures of to_token_sequence in the same order, but without making a
// string per token: a string's code points become ids straight from its UTF-8
// text, and the array arguments are read by the environment's token reader
// (token_reader.hpp) in one call, its ids passing through `scratch`.
TokenIds to_token_ids(napi_env env, napi_value ref, napi_value hyp, const EnvironmentData& data,
                      const ScratchBuffer& scratch);

}  // namespace sorvik::binding
