// Conversions of the arguments of the exported functions into native data:
// the tokens of the matrix functions and the beam-search input. Each is
// linear in what it reads; array contents are read by the registration's
// helpers (binding/sorvik_native/js/) in a few calls, not by one host call per element.
#pragma once

#include <node_api.h>

#include "beam/alignment_input.hpp"
#include "binding/sorvik_native/environment.hpp"
#include "binding/sorvik_native/result_judge.hpp"
#include "matrix/token_ids.hpp"

namespace sorvik::binding::native {

using beam::AlignmentInput;
using matrix::TokenIds;

// The ids of the tokens of `ref` and then of `hyp` (see TokenInterner). A
// string gives one token per code point (split as split_code_points splits
// its UTF-8 text); any other value is read as an array whose elements must be
// strings, each element one whole token, its length read again before every
// element so that a getter that shortens the array is honoured. Fails with the
// host's "array expected" (a plain Error) for a value that is neither, and
// "string expected" (a TypeError) for an element that is no string; an element
// getter's own exception passes through unchanged; ref fails before hyp.
// `judge` is asked before the arrays are read (when both arguments are
// strings or arrays, unless both are arrays short enough that it has nothing
// to say: ResultJudge) and after every full batch of array tokens read, and
// `array_tokens` is set to the number of tokens read from arrays.
// The ids go into `result`, which must be empty.
void read_token_ids(napi_env env, napi_value ref, napi_value hyp, EnvironmentData& data, const ScratchBuffer& scratch,
                    const ResultJudge& judge, TokenIds& result, std::size_t& array_tokens);

// The beam-search input: reads `ref`, `hyp`, `refMaxIndex`, `hypMaxIndex`,
// `refCharTypes`, `hypCharTypes`, `refIndexMap`, `hypIndexMap`,
// `backtraceNodeSet` and `unambiguousMatches`, each once and in this order by
// ordinary property lookup, the pair sets through the global `Array.from` of
// the moment; then derives the prefix counts and checks the lengths
// (check_alignment_lengths). Each failure is the host's for the value read
// (TypeError for a text, index or element that is no string or number, Error
// for a list that is no array), a getter's own exception, or the runtime error
// of the length checks.
AlignmentInput read_alignment_input(napi_env env, napi_value input, EnvironmentData& data,
                                    const ScratchBuffer& scratch);

}  // namespace sorvik::binding::native
