#pragma once

#include <node_api.h>

namespace sorvik::binding {

// Compiles, from a constant source, the JavaScript function that turns the
// array arguments of a matrix call into token ids in one pass:
//
//   read(ref, hyp, cells, capacity)
//
// `ref` and `hyp` are each an array or undefined (skipped). Each array is read
// as a token sequence: its length is read again before every
// element, every element is read by an ordinary property get, and each must
// be a string. Every element gets the id TokenInterner would give the UTF-8
// text of that string (a single code point its packed bytes, any other token
// an id from the interned range, equal texts equal ids; a lone surrogate
// reads as U+FFFD, as in the string's UTF-8 form). The result is written as
// [m, n, m ref ids..., n hyp ids...] into the Int32Array `cells` when it fits
// (the function then returns undefined), else into a new Int32Array that is
// returned. For an element that is no string it stops and returns [element].
// Everything it uses beyond syntax is taken when it is compiled.
napi_value compile_token_reader(napi_env env);

}  // namespace sorvik::binding
