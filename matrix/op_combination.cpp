/*
 * Translates between sets of edit operations and integer codes. The table lists the sets by code;
 * the index inverts it into a hash map, then fills a small array by turning each mask into a list
 * and looking that list up. The free functions that return a code query the shared index, so it
 * must be constructed before they are called.
 */
#include "matrix/op_combination.hpp"

#include <stdexcept>

namespace sorvik::matrix {

namespace {

constexpr std::uint64_t FNV_OFFSET = 0xcbf29ce484222325ULL;
constexpr std::uint64_t FNV_PRIME = 0x100000001b3ULL;

std::uint64_t fnv1a_of_op(OpType op) noexcept {
    const auto value = static_cast<std::uint32_t>(op);
    std::uint64_t h = FNV_OFFSET;
    for (int byte = 0; byte < 4; ++byte) {
        // Shifting picks the bytes by value, so the result does not depend on the machine's byte
        // order.
        h ^= (value >> (8 * byte)) & 0xFFu;
        h *= FNV_PRIME;
    }
    return h;
}

}  // namespace

std::uint64_t op_list_hash(const OpList& ops) noexcept {
    std::uint64_t v = 0;
    for (OpType op : ops) {
        // Mixing in the shifted v makes the order of elements count; an empty list keeps hash 0.
        v ^= fnv1a_of_op(op) + 0x9e3779b9ULL + (v << 6) + (v >> 2);
    }
    return v;
}

std::size_t OpListHash::operator()(const OpList& ops) const noexcept {
    return static_cast<std::size_t>(op_list_hash(ops));
}

OpCombinationTable::OpCombinationTable()
    : rows_{
          {0, {OpType::MATCH}},
          {1, {OpType::INSERT}},
          {2, {OpType::DELETE}},
          {3, {OpType::SUBSTITUTE}},
          {4, {OpType::MATCH, OpType::INSERT}},
          {5, {OpType::MATCH, OpType::DELETE}},
          {6, {OpType::MATCH, OpType::SUBSTITUTE}},
          {7, {OpType::INSERT, OpType::DELETE}},
          {8, {OpType::INSERT, OpType::SUBSTITUTE}},
          {9, {OpType::DELETE, OpType::SUBSTITUTE}},
          {10, {OpType::MATCH, OpType::INSERT, OpType::DELETE}},
          {11, {OpType::MATCH, OpType::INSERT, OpType::SUBSTITUTE}},
          {12, {OpType::MATCH, OpType::DELETE, OpType::SUBSTITUTE}},
          {13, {OpType::INSERT, OpType::DELETE, OpType::SUBSTITUTE}},
          {14, {OpType::MATCH, OpType::INSERT, OpType::DELETE, OpType::SUBSTITUTE}},
      } {}

OpCombinationIndex::OpCombinationIndex(const OpCombinationTable& table) {
    for (const auto& [code, ops] : table.rows()) {
        index_[ops] = code;
    }
    for (unsigned mask = 0; mask < by_mask_.size(); ++mask) {
        const auto found = index_.find(op_list_of_mask(mask));
        // Mask 3 (MATCH and INSERT) gets code 4. Mask 0 gives the empty list, which the table
        // lacks, so its entry is -1.
        by_mask_[mask] = found == index_.end() ? -1 : found->second;
    }
}

std::int32_t OpCombinationIndex::code_of(const OpList& ops) const {
    const auto found = index_.find(ops);
    if (found == index_.end()) {
        throw std::runtime_error("Invalid op combination");
    }
    return found->second;
}

std::int32_t op_combination_code(const OpList& ops) { return op_combination_index().code_of(ops); }

std::int32_t op_combination_code_of_mask(unsigned mask) {
    // The lookup keeps only the low four bits, so 19 is read as 3, while 16 is read as 0 and
    // throws.
    const std::int32_t code = op_combination_index().code_of_mask(mask);
    if (code < 0) {
        throw std::runtime_error("Invalid op combination");
    }
    return code;
}

OpList op_list_of_mask(unsigned mask) {
    OpList ops;
    // Rising order matters: the map compares lists element by element, and the table's lists are
    // ascending.
    for (std::int32_t op = static_cast<std::int32_t>(OpType::MATCH);
         op <= static_cast<std::int32_t>(OpType::SUBSTITUTE); ++op) {
        if (mask & (1u << op)) {
            ops.push_back(static_cast<OpType>(op));
        }
    }
    return ops;
}

}  // namespace sorvik::matrix
