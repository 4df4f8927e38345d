/*
 * Keeps a rectangular grid in a single vector and turns a row and column into an offset, so a row
 * can be handed out as a plain pointer and filled in place.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvik::matrix {

// A dense matrix of 32-bit signed cells, stored row after row in one block.
class IntMatrix {
public:
    IntMatrix() = default;
    // Every cell starts at zero.
    IntMatrix(std::size_t rows, std::size_t cols) : rows_(rows), cols_(cols), cells_(rows * cols) {}

    std::size_t rows() const noexcept { return rows_; }
    std::size_t cols() const noexcept { return cols_; }
    // Looks at the row count alone: 3 rows of 0 columns are not empty.
    bool empty() const noexcept { return rows_ == 0; }

    // Not bounds-checked; with 4 columns, at(2, 3) is cells_[11].
    std::int32_t& at(std::size_t row, std::size_t col) noexcept { return cells_[row * cols_ + col]; }
    std::int32_t at(std::size_t row, std::size_t col) const noexcept { return cells_[row * cols_ + col]; }

    std::int32_t* row(std::size_t r) noexcept { return cells_.data() + r * cols_; }
    const std::int32_t* row(std::size_t r) const noexcept { return cells_.data() + r * cols_; }

    const std::vector<std::int32_t>& cells() const noexcept { return cells_; }

private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<std::int32_t> cells_;
};

using ScoreMatrix = IntMatrix;
using BacktraceMatrix = IntMatrix;

}  // namespace sorvik::matrix
