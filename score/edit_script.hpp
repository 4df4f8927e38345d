#pragma once

// The result of aligning two token sequences: the edit counts of one optimal
// alignment and, when asked for, its steps from the first tokens to the last.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvik::score {

// One step of an alignment. DELETE consumes a reference token alone, INSERT a
// hypothesis token alone; MATCH and SUBSTITUTE consume one of each.
enum class EditOp : std::uint8_t { MATCH = 0, SUBSTITUTE = 1, DELETE = 2, INSERT = 3 };

struct EditCounts {
    std::size_t hits = 0;
    std::size_t substitutions = 0;
    std::size_t deletions = 0;
    std::size_t insertions = 0;
};

struct EditScript {
    EditCounts counts;
    // Empty unless the steps were asked for; otherwise hits + substitutions +
    // deletions + insertions steps, in text order.
    std::vector<EditOp> ops;
};

}  // namespace sorvik::score
