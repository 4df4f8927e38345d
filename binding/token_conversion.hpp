#pragma once

#include <node_api.h>

#include "../matrix/token_ids.hpp"
#include "environment_data.hpp"
#include "scratch_buffer.hpp"

namespace sorvik::binding {

// The ids of the tokens of `ref` and then of `hyp` (see TokenInterner). A
// string gives one token per code point (split as split_code_points splits
// its UTF-8 text); any other value is read as an array whose elements must be
// strings, each element one whole token, its length read again before every
// element so that a getter that shortens the array is honoured. Fails with the
// host's "array expected" (a plain Error) for a value that is neither, and
// "string expected" (a TypeError) for an element that is no string; an element
// getter's own exception passes through unchanged; ref fails before hyp.
//
// No string is made per token: a string's code points become ids straight
// from its UTF-8 text, and the array arguments are read by the environment's
// token reader (token_reader.hpp) in one call, its ids passing through
// `scratch`.
TokenIds to_token_ids(napi_env env, napi_value ref, napi_value hyp, const EnvironmentData& data,
                      const ScratchBuffer& scratch);

}  // namespace sorvik::binding
