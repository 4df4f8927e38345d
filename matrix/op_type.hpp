#pragma once

#include <cstdint>

namespace sorvik {

// A single edit operation. In a distance matrix (rows: hypothesis prefixes,
// columns: reference prefixes) INSERT consumes a hypothesis token alone
// (step from the cell above), DELETE consumes a reference token alone (step
// from the cell to the left), MATCH and SUBSTITUTE consume one of each (step
// from the upper-left cell). The same numbers are the beam search's step codes.
enum OpType : std::int32_t {
    MATCH = 0,
    INSERT = 1,
    DELETE = 2,
    SUBSTITUTE = 3,
};

}  // namespace sorvik
