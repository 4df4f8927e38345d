#pragma once

#include <node_api.h>

#include <vector>

#include "../beam/segment_end.hpp"

namespace sorvik::binding {

// A new JavaScript array with one row [hypIndex, refIndex, cost] per
// segment end, in list order.
napi_value segment_ends_to_js(napi_env env, const std::vector<SegmentEnd>& ends);

}  // namespace sorvik::binding
