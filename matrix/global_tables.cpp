// The module's three read-only tables. They are defined in this one
// translation unit so that they are constructed at load in this order, and
// destroyed at unload in the reverse order: the delimiter set, the op
// combination table, then the index derived from that table.

#include "matrix/delimiter_set.hpp"
#include "matrix/op_combination.hpp"

namespace sorvik::matrix {

namespace {

const DelimiterSet DELIMITER_SET{"<", ">"};
const OpCombinationTable OP_COMBINATION_TABLE;
const OpCombinationIndex OP_COMBINATION_INDEX{OP_COMBINATION_TABLE};

}  // namespace

const DelimiterSet& delimiter_set() noexcept { return DELIMITER_SET; }
const OpCombinationTable& op_combination_table() noexcept { return OP_COMBINATION_TABLE; }
const OpCombinationIndex& op_combination_index() noexcept { return OP_COMBINATION_INDEX; }

bool is_delimiter(std::string_view token) {
    // Both delimiters are one byte long: anything longer cannot be one.
    return token.size() == 1 && DELIMITER_SET.count(std::string(token)) != 0;
}

}  // namespace sorvik::matrix
