#pragma once

#include <node_api.h>

#include "../beam/pair_key_set.hpp"

namespace sorvik::binding {

// Turns `value` into an array with the global Array.from of the moment
// (looked up anew at each call, called with an undefined receiver), so that a
// Set of pairs, an array of pairs or any iterable is accepted, then makes a
// PairKey of elements 0 (hypothesis index) and 1 (reference index) of each
// item. Equal pairs collapse; elements beyond the second are ignored. An item
// without a numeric element 0 or 1 is the host's TypeError; an exception of
// Array.from or of a getter passes through.
PairKeySet read_pair_set(napi_env env, napi_value value);

}  // namespace sorvik::binding
