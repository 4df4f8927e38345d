#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "matrix/op_type.hpp"

namespace sorvik::matrix {

// A set of edit operations, always stored with distinct elements in
// ascending order.
using OpList = std::vector<OpType>;

// Hash of an op list: boost-style combining of the 64-bit FNV-1a hash of each
// element's four bytes (least significant byte first).
struct OpListHash {
    std::size_t operator()(const OpList& ops) const noexcept;
};

std::uint64_t op_list_hash(const OpList& ops) noexcept;

// Code -> op list: one code for each non-empty subset of the four operations.
// The four singles come first (code = OpType), then the pairs, the triples and
// the full set, each group in lexicographic order. These codes are what the
// backtrace matrix holds and are part of the module's external interface.
class OpCombinationTable {
public:
    OpCombinationTable();
    const std::map<std::int32_t, OpList>& rows() const noexcept { return rows_; }

private:
    std::map<std::int32_t, OpList> rows_;
};

// Op list -> code, the inverse of an OpCombinationTable.
class OpCombinationIndex {
public:
    explicit OpCombinationIndex(const OpCombinationTable& table);

    // The code of `ops`; throws std::runtime_error("Invalid op combination")
    // when the list is not in the index.
    std::int32_t code_of(const OpList& ops) const;

    // The same lookup keyed by a bit set (bit k set when OpType k is in the
    // list). Filled from the hash index when it is built, so that the distance
    // matrix loop can map a cell's operations to a code with one array read.
    // Entries of lists missing from the index are -1.
    std::int32_t code_of_mask(unsigned mask) const noexcept { return by_mask_[mask & 15u]; }

private:
    std::unordered_map<OpList, std::int32_t, OpListHash> index_;
    std::array<std::int32_t, 16> by_mask_{};
};

// The module's read-only tables, built when the module is loaded.
const OpCombinationTable& op_combination_table() noexcept;
const OpCombinationIndex& op_combination_index() noexcept;

// op_combination_index().code_of(ops).
std::int32_t op_combination_code(const OpList& ops);

// The code of the operations in `mask` (see OpCombinationIndex::code_of_mask);
// throws "Invalid op combination" when there is none.
std::int32_t op_combination_code_of_mask(unsigned mask);

// The ascending op list holding the operations whose bits are set in `mask`.
OpList op_list_of_mask(unsigned mask);

}  // namespace sorvik::matrix
