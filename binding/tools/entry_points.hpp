#pragma once

// The entry points of the tools binary, one per exported function, each
// defined in its own file of this folder.

#include <napi.h>

namespace sorvik::binding::tools {

}  // namespace sorvik::binding::tools
