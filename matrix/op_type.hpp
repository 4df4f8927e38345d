#pragma once

// The four single edit operations and their numbers; no cost.

#include <cstdint>

// <windows.h> defines DELETE as a macro, which would turn the enumerator into
// a number wherever this header follows it; the macro is set aside while the
// enumeration is declared. Code that includes <windows.h> and names
// OpType::DELETE must still do so after an #undef of its own.
#pragma push_macro("DELETE")
#undef DELETE

namespace sorvik::matrix {

// A single edit operation. In a distance matrix (rows: hypothesis prefixes,
// columns: reference prefixes) INSERT consumes a hypothesis token alone
// (step from the cell above), DELETE consumes a reference token alone (step
// from the cell to the left), MATCH and SUBSTITUTE consume one of each (step
// from the upper-left cell). The same numbers are the beam search's step codes.
enum class OpType : std::int32_t {
    MATCH = 0,
    INSERT = 1,
    DELETE = 2,
    SUBSTITUTE = 3,
};

// The bit of `op` in a set of operations held as a 4-bit mask.
constexpr unsigned op_bit(OpType op) noexcept { return 1u << static_cast<unsigned>(op); }

}  // namespace sorvik::matrix

#pragma pop_macro("DELETE")
