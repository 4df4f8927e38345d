#pragma once

#include <string>
#include <vector>

namespace sorvik::matrix {

// An ordered list of tokens, each a byte string (UTF-8 text). Two tokens are
// equal when their bytes are.
using TokenSequence = std::vector<std::string>;

}  // namespace sorvik::matrix
