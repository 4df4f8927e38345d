// Result conversions (to_js.hpp).
#include "to_js.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "js_values.hpp"

namespace sorvik::binding {

namespace {

napi_value prototype_of(napi_env env, napi_value value) {
    napi_value result = nullptr;
    check(env, napi_get_prototype(env, value, &result));
    return result;
}

// Stores rows into outer arrays. The registration's row builder does it by
// ordinary assignment, which defines own data properties as long as no
// object on an array's prototype chain holds an index in use; that is
// checked once per result, before any row is stored (no JavaScript runs
// between the chunks of one result). When it does not hold, the properties
// are defined here instead, one by one.
class RowSink {
public:
    // For outer arrays of up to `rows` rows of `cols` cells.
    RowSink(napi_env env, EnvironmentData& data, std::size_t rows, std::size_t cols) : env_(env) {
        // The same index names serve the outer array and its rows, so both the check and the names
        // must reach the larger count: 2 rows of 3 cells need indices 0 to 2.
        const std::size_t extent = std::max(rows, cols);
        napi_value probe = nullptr;
        check(env, napi_create_array(env, &probe));
        const napi_value array_prototype = prototype_of(env, probe);
        napi_value object = nullptr;
        check(env, napi_create_object(env, &object));
        bool builtin_chain = false;
        // Array.prototype must sit directly on the prototype that a plain object has. With another
        // object in between, the helper is not asked and assign_ stays false, so store defines the
        // properties instead.
        check(env, napi_strict_equals(env, prototype_of(env, array_prototype), prototype_of(env, object),
                                      &builtin_chain));
        if (builtin_chain) {
            napi_value extent_value = nullptr;
            check(env, napi_create_double(env, static_cast<double>(extent), &extent_value));
            const napi_value arguments[] = {array_prototype, extent_value};
            assign_ = bool_value(env, call_function(env, helper(env, data, Helper::ROW_CAN_ASSIGN), 2, arguments));
        }
        if (assign_) {
            build_ = helper(env, data, Helper::ROW_BUILD);
            return;
        }
        // Reached only when assignment is ruled out. The name handles are made once and reused for
        // each row, so the sink must be built in a handle scope that outlives its calls of store.
        names_.reserve(extent);
        for (std::size_t k = 0; k < extent; ++k) {
            const std::string name = std::to_string(k);
            napi_value value = nullptr;
            check(env, napi_create_string_latin1(env, name.data(), name.size(), &value));
            names_.push_back(value);
        }
    }

    // Stores `count` rows of `cols` cells, from `offset` on in the typed
    // array `cells_array` whose cells are `cells`, at out[first] onwards.
    template <typename Cell>
    void store(napi_value out, std::size_t first, std::size_t count, std::size_t cols, napi_value cells_array,
               const Cell* cells, std::size_t offset) {
        if (assign_) {
            const napi_value arguments[] = {out,
                                            number_value(env_, static_cast<double>(first)),
                                            number_value(env_, static_cast<double>(count)),
                                            number_value(env_, static_cast<double>(cols)),
                                            cells_array,
                                            number_value(env_, static_cast<double>(offset))};
            call_function(env_, build_, 6, arguments);
            return;
        }
        std::vector<napi_property_descriptor> descriptors(cols);
        for (std::size_t r = 0; r < count; ++r) {
            // Frees the handles of one row's numbers before the next row, so they do not pile up
            // over a large chunk. The row itself lives on, being stored in out before the scope
            // closes.
            HandleScope scope(env_);
            napi_value row = nullptr;
            check(env_, napi_create_array_with_length(env_, cols, &row));
            for (std::size_t j = 0; j < cols; ++j) {
                // Cells lie row after row from offset on: with offset 8 and cols 4, cell 2 of row
                // 1 is read from 8 + 4 + 2 = 14.
                descriptors[j] = data_property(names_[j], number_value(env_, static_cast<double>(cells[offset + r * cols + j])));
            }
            // Defining makes own properties without consulting the prototype chain, so a setter
            // for an index there is not run and cannot swallow a cell.
            check(env_, napi_define_properties(env_, row, cols, descriptors.data()));
            const napi_property_descriptor stored = data_property(names_[first + r], row);
            check(env_, napi_define_properties(env_, out, 1, &stored));
        }
    }

private:
    static napi_property_descriptor data_property(napi_value name, napi_value value) {
        return {nullptr, name, nullptr, nullptr, nullptr, value, napi_default_jsproperty, nullptr};
    }

    napi_env env_;
    bool assign_ = false;
    napi_value build_ = nullptr;
    std::vector<napi_value> names_;
};

}  // namespace

JsMatrices distance_matrices_to_js(napi_env env, EnvironmentData& data, const ScratchBuffer& scratch,
                                   DistanceRowFiller& filler) {
    const std::size_t rows = filler.rows();
    const std::size_t cols = filler.cols();
    const std::size_t planes = filler.backtrace() ? 2 : 1;
    // A chunk is as many rows as the scratch holds, at least one and at most all of them: 4096
    // cells with 100 columns and two planes give 4096 / 200 = 20 rows.
    const std::size_t chunk_rows = std::min(rows, std::max<std::size_t>(1, scratch.length() / (planes * cols)));
    std::optional<ScratchBuffer> larger;
    // True only when not even one row fits and the lower bound of 1 took effect; a buffer for that
    // single row then replaces the scratch.
    if (chunk_rows * planes * cols > scratch.length()) {
        larger.emplace(env, chunk_rows * planes * cols);
    }
    const ScratchBuffer& buffer = larger ? *larger : scratch;

    JsMatrices result;
    check(env, napi_create_array_with_length(env, rows, &result.score));
    if (planes == 2) {
        check(env, napi_create_array_with_length(env, rows, &result.backtrace));
    }
    RowSink sink(env, data, rows, cols);
    std::int32_t* const cells = buffer.cells();
    for (std::size_t first = 0; first < rows; first += chunk_rows) {
        const std::size_t count = std::min(chunk_rows, rows - first);
        // The codes start right behind the score rows this chunk really has, so a shorter last
        // chunk moves them forward: 3 rows of 5 columns put them at cell 15, the offset passed to
        // store for the backtrace.
        std::int32_t* const code_cells = cells + count * cols;
        for (std::size_t r = 0; r < count; ++r) {
            // Rows must be asked for in order, since the filler derives each from the one before;
            // without backtrace it leaves the code pointer unused.
            filler.next_row(cells + r * cols, code_cells + r * cols);
        }
        // Drops the handles made while storing this chunk; the sink and the outer arrays were made
        // outside the loop and stay valid for the next one.
        HandleScope scope(env);
        sink.store(result.score, first, count, cols, buffer.array(), cells, 0);
        if (planes == 2) {
            sink.store(result.backtrace, first, count, cols, buffer.array(), cells, count * cols);
        }
    }
    return result;
}

napi_value matrices_object(napi_env env, const JsMatrices& matrices) {
    napi_value result = nullptr;
    check(env, napi_create_object(env, &result));
    const napi_property_descriptor properties[] = {
        {"scoreMatrix", nullptr, nullptr, nullptr, nullptr, matrices.score, napi_default_jsproperty, nullptr},
        {"backtraceMatrix", nullptr, nullptr, nullptr, nullptr, matrices.backtrace, napi_default_jsproperty,
         nullptr},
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
    // The ends pass through a typed array so that one call of store takes them all, as it takes
    // matrix rows: end 2 fills cells 6 to 8.
    const napi_value cells_array = new_typed_array(env, napi_float64_array, 3 * ends.size(), &memory);
    auto* cells = static_cast<double*>(memory);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        cells[3 * i] = ends[i].hyp_idx;
        cells[3 * i + 1] = ends[i].ref_idx;
        cells[3 * i + 2] = ends[i].cost;
    }
    RowSink sink(env, data, ends.size(), 3);
    sink.store(rows, 0, ends.size(), 3, cells_array, cells, 0);
    return rows;
}

}  // namespace sorvik::binding
