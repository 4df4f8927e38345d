// Result conversions (to_js.hpp).
#include "binding/sorvik_native/to_js.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "binding/sorvik_native/embedded_scripts.hpp"
#include "binding/sorvik_native/js_values.hpp"

namespace sorvik::binding::native {

using beam::SegmentEnd;
using edge::check;
using edge::RangeFailure;
using matrix::DistanceRowFiller;

namespace {

// Stores rows into outer arrays. The registration's row builder does it by
// ordinary assignment, which defines own data properties as long as no
// object on an array's prototype chain holds an index in use; that is
// checked with the first chunk of a result, before any row is stored (no
// JavaScript runs between the chunks of one result). When it does not hold,
// the properties are defined here instead, one by one.
//
// The cells of a chunk follow a header (ROW_HEADER_CELLS) that says what the
// builder is to do with them.
class RowSink {
public:
    // For a result whose arrays use indices below `extent`.
    RowSink(napi_env env, EnvironmentData& data, std::size_t extent) : env_(env), extent_(extent) {
        bool chain_is_builtin = false;
        array_prototype_ = builtin_array_prototype(env, data, &chain_is_builtin);
        if (chain_is_builtin) {
            build_ = helper(env, data, Helper::ROW_BUILDER);
        }
    }

    // Stores `count` rows of `cols` cells at out[first] onwards, read from
    // `cells` + ROW_HEADER_CELLS + `offset` on; `cells` are those of the
    // typed array `cells_array`, whose header this writes.
    template <typename Cell>
    void store(napi_value out, std::size_t first, std::size_t count, std::size_t cols, napi_value cells_array,
               Cell* cells, std::size_t offset) {
        if (build_ != nullptr) {
            cells[ROW_FIRST] = static_cast<Cell>(first);
            cells[ROW_COUNT] = static_cast<Cell>(count);
            cells[ROW_COLS] = static_cast<Cell>(cols);
            cells[ROW_OFFSET] = static_cast<Cell>(ROW_HEADER_CELLS + offset);
            cells[ROW_EXTENT] = static_cast<Cell>(extent_);
            const napi_value fixed[] = {out, cells_array, checked_ ? undefined_value(env_) : array_prototype_};
            std::vector<napi_value> arguments;
            // Rows wider than the builder's literals are made here, each at
            // its full length, and handed to it to fill and store.
            if (cols > static_cast<std::size_t>(ROW_WIDEST_LITERAL)) {
                arguments.assign(std::begin(fixed), std::end(fixed));
                arguments.resize(arguments.size() + count);
                for (std::size_t r = 0; r < count; ++r) {
                    check(env_, napi_create_array_with_length(env_, cols, &arguments[3 + r]));
                }
            }
            const bool stored =
                bool_value(env_, arguments.empty() ? call_function(env_, build_, 3, fixed)
                                                   : call_function(env_, build_, arguments.size(), arguments.data()));
            checked_ = true;
            if (stored) {
                return;
            }
            build_ = nullptr;
        }
        define_rows(out, first, count, cols, cells + ROW_HEADER_CELLS + offset);
    }

private:
    static napi_property_descriptor data_property(napi_value name, napi_value value) {
        return {nullptr, name, nullptr, nullptr, nullptr, value, napi_default_jsproperty, nullptr};
    }

    napi_value index_name(std::size_t index) {
        const std::string name = std::to_string(index);
        napi_value value = nullptr;
        check(env_, napi_create_string_latin1(env_, name.data(), name.size(), &value));
        return value;
    }

    template <typename Cell>
    void define_rows(napi_value out, std::size_t first, std::size_t count, std::size_t cols, const Cell* cells) {
        std::vector<napi_value> names(cols);
        for (std::size_t j = 0; j < cols; ++j) {
            names[j] = index_name(j);
        }
        std::vector<napi_property_descriptor> descriptors(cols);
        for (std::size_t r = 0; r < count; ++r) {
            HandleScope scope(env_);
            napi_value row = nullptr;
            check(env_, napi_create_array_with_length(env_, cols, &row));
            for (std::size_t j = 0; j < cols; ++j) {
                descriptors[j] = data_property(names[j], number_value(env_, static_cast<double>(cells[r * cols + j])));
            }
            check(env_, napi_define_properties(env_, row, cols, descriptors.data()));
            const napi_property_descriptor stored = data_property(index_name(first + r), row);
            check(env_, napi_define_properties(env_, out, 1, &stored));
        }
    }

    napi_env env_;
    std::size_t extent_;
    napi_value array_prototype_ = nullptr;
    napi_value build_ = nullptr;
    bool checked_ = false;
};

// A result in one chunk whose rows the builder's matrix makers cover: each
// matrix made whole by one call of the builder, with no prototype looked at
// (every array of it is an array literal).
bool fits_matrix_literal(std::size_t rows, std::size_t cols) noexcept {
    return rows <= static_cast<std::size_t>(ROW_MATRIX_LITERAL_ROWS) && cols >= 1 &&
           cols <= static_cast<std::size_t>(ROW_WIDEST_LITERAL);
}

JsMatrices literal_matrices(napi_env env, EnvironmentData& data, const ScratchBuffer& buffer,
                            DistanceRowFiller& filler) {
    const std::size_t rows = filler.rows();
    const std::size_t cols = filler.cols();
    std::int32_t* const header = buffer.cells();
    std::int32_t* const cells = header + ROW_HEADER_CELLS;
    std::int32_t* const code_cells = cells + rows * cols;
    filler.next_rows(cells, code_cells, rows, true);
    header[ROW_FIRST] = 0;
    header[ROW_COUNT] = static_cast<std::int32_t>(rows);
    header[ROW_COLS] = static_cast<std::int32_t>(cols);
    header[ROW_EXTENT] = static_cast<std::int32_t>(std::max(rows, cols));
    const napi_value build = helper(env, data, Helper::ROW_BUILDER);
    const napi_value arguments[] = {undefined_value(env), buffer.array()};
    JsMatrices result;
    header[ROW_OFFSET] = ROW_HEADER_CELLS;
    result.score = call_function(env, build, 2, arguments);
    if (filler.backtrace()) {
        header[ROW_OFFSET] = static_cast<std::int32_t>(ROW_HEADER_CELLS + rows * cols);
        result.backtrace = call_function(env, build, 2, arguments);
    }
    return result;
}

}  // namespace

void check_matrix_shape(std::size_t ref_tokens, std::size_t hyp_tokens) {
    if (ref_tokens >= MAX_RESULT_ARRAY_LENGTH) {
        throw RangeFailure("ref has " + std::to_string(ref_tokens) + " tokens: a matrix row would hold " +
                           std::to_string(ref_tokens + 1) + " cells, more than the " +
                           std::to_string(MAX_RESULT_ARRAY_LENGTH) + " an array of the result may hold");
    }
    if (hyp_tokens >= MAX_RESULT_ARRAY_LENGTH) {
        throw RangeFailure("hyp has " + std::to_string(hyp_tokens) + " tokens: a matrix would have " +
                           std::to_string(hyp_tokens + 1) + " rows, more than the " +
                           std::to_string(MAX_RESULT_ARRAY_LENGTH) + " an array of the result may hold");
    }
}

JsMatrices distance_matrices_to_js(napi_env env, EnvironmentData& data, const ScratchBuffer& scratch,
                                   DistanceRowFiller& filler) {
    const std::size_t rows = filler.rows();
    const std::size_t cols = filler.cols();
    const std::size_t planes = filler.backtrace() ? 2 : 1;
    const std::size_t room = scratch.length() - ROW_HEADER_CELLS;
    const std::size_t chunk_rows = std::min(rows, std::max<std::size_t>(1, room / (planes * cols)));
    std::optional<ScratchBuffer> larger;
    if (chunk_rows * planes * cols > room) {
        larger.emplace(env, ROW_HEADER_CELLS + chunk_rows * planes * cols);
    }
    const ScratchBuffer& buffer = larger ? *larger : scratch;
    if (chunk_rows == rows && fits_matrix_literal(rows, cols)) {
        return literal_matrices(env, data, buffer, filler);
    }

    JsMatrices result;
    check(env, napi_create_array_with_length(env, rows, &result.score));
    if (planes == 2) {
        check(env, napi_create_array_with_length(env, rows, &result.backtrace));
    }
    RowSink sink(env, data, std::max(rows, cols));
    std::int32_t* const header = buffer.cells();
    std::int32_t* const cells = header + ROW_HEADER_CELLS;
    for (std::size_t first = 0; first < rows; first += chunk_rows) {
        const std::size_t count = std::min(chunk_rows, rows - first);
        std::int32_t* const code_cells = cells + count * cols;
        // The last row of a chunk is overwritten by the next chunk.
        filler.next_rows(cells, code_cells, count, false);
        HandleScope scope(env);
        sink.store(result.score, first, count, cols, buffer.array(), header, 0);
        if (planes == 2) {
            sink.store(result.backtrace, first, count, cols, buffer.array(), header, count * cols);
        }
    }
    return result;
}

napi_value matrices_object(napi_env env, const JsMatrices& matrices) {
    napi_value result = nullptr;
    check(env, napi_create_object(env, &result));
    const napi_property_descriptor properties[] = {
        {"scoreMatrix", nullptr, nullptr, nullptr, nullptr, matrices.score, napi_default_jsproperty, nullptr},
        {"backtraceMatrix", nullptr, nullptr, nullptr, nullptr, matrices.backtrace, napi_default_jsproperty, nullptr},
    };
    check(env, napi_define_properties(env, result, 2, properties));
    return result;
}

napi_value segment_ends_to_js(napi_env env, EnvironmentData& data, const std::vector<SegmentEnd>& ends) {
    napi_value rows = nullptr;
    check(env, napi_create_array_with_length(env, ends.size(), &rows));
    if (ends.empty()) {
        return rows;
    }
    void* memory = nullptr;
    const napi_value cells_array =
        new_typed_array(env, napi_float64_array, ROW_HEADER_CELLS + 3 * ends.size(), &memory);
    auto* header = static_cast<double*>(memory);
    double* cells = header + ROW_HEADER_CELLS;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        cells[3 * i] = ends[i].hyp_idx;
        cells[3 * i + 1] = ends[i].ref_idx;
        cells[3 * i + 2] = ends[i].cost;
    }
    RowSink sink(env, data, std::max<std::size_t>(ends.size(), 3));
    sink.store(rows, 0, ends.size(), 3, cells_array, header, 0);
    return rows;
}

}  // namespace sorvik::binding::native
