/*
 * Drives the row filler chunk by chunk and passes each chunk to the compiled appender, which
 * copies it into the result arrays. The chunk size follows from the buffer length and the row
 * width. The same cells are overwritten by the next chunk, so the appender has to finish with one
 * before the next is filled.
 */
#include "matrix_to_js.hpp"

#include <algorithm>
#include <optional>

#include "environment_data.hpp"
#include "js_values.hpp"
#include "scratch_buffer.hpp"

namespace sorvik::binding {

namespace {

napi_value uint32_value(napi_env env, std::size_t value) {
    napi_value result = nullptr;
    check(env, napi_create_uint32(env, static_cast<std::uint32_t>(value), &result));
    return result;
}

}  // namespace

JsMatrices distance_matrices_to_js(napi_env env, const EnvironmentData& data, const ScratchBuffer& scratch,
                                   DistanceRowFiller& filler) {
    const std::size_t rows = filler.rows();
    const std::size_t cols = filler.cols();
    const std::size_t planes = filler.backtrace() ? 2 : 1;
    // With 65536 cells, two planes and 1000 columns, a chunk is 65536 / 2000 = 32 rows. With 40000
    // columns the division gives 0, which is raised to one row; its 80000 cells do not fit, so a
    // larger buffer is made.
    const std::size_t chunk_rows = std::min(rows, std::max<std::size_t>(1, scratch.length() / (planes * cols)));
    std::optional<ScratchBuffer> larger;
    if (chunk_rows * planes * cols > scratch.length()) {
        larger.emplace(env, chunk_rows * planes * cols);
    }
    const ScratchBuffer& buffer = larger ? *larger : scratch;

    JsMatrices result;
    check(env, napi_create_array_with_length(env, rows, &result.score));
    napi_value codes = nullptr;
    if (planes == 2) {
        check(env, napi_create_array_with_length(env, rows, &result.backtrace));
        codes = result.backtrace;
    } else {
        // Undefined tells the appender to skip the second matrix.
        check(env, napi_get_undefined(env, &codes));
    }
    napi_value appender = nullptr;
    check(env, napi_get_reference_value(env, data.row_appender, &appender));
    napi_value receiver = nullptr;
    check(env, napi_get_undefined(env, &receiver));

    std::int32_t* const cells = buffer.cells();
    for (std::size_t first = 0; first < rows; first += chunk_rows) {
        const std::size_t count = std::min(chunk_rows, rows - first);
        // The codes follow the rows of this chunk, not of a full one, because the appender looks
        // for them at count * cols. For 1000 rows in chunks of 32, the last chunk has 8 rows and
        // its codes start at cell 8 * cols.
        std::int32_t* const code_cells = cells + count * cols;
        for (std::size_t r = 0; r < count; ++r) {
            filler.next_row(cells + r * cols, code_cells + r * cols);
        }
        HandleScope scope(env);
        const napi_value arguments[] = {
            result.score,          codes, uint32_value(env, first), uint32_value(env, count),
            uint32_value(env, cols), buffer.array(),
        };
        napi_value ignored = nullptr;
        // The appender picks its way of making rows when first is 0 and keeps it for later chunks,
        // so chunks must start at 0.
        check(env, napi_call_function(env, receiver, appender, sizeof(arguments) / sizeof(arguments[0]), arguments,
                                      &ignored));
    }
    return result;
}

}  // namespace sorvik::binding
