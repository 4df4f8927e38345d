#include "matrix_to_js.hpp"

#include "js_values.hpp"

namespace sorvik::binding {

napi_value matrix_to_js(napi_env env, const IntMatrix& matrix) {
    napi_value rows = nullptr;
    check(env, napi_create_array_with_length(env, matrix.rows(), &rows));
    for (std::size_t r = 0; r < matrix.rows(); ++r) {
        HandleScope scope(env);
        napi_value row = nullptr;
        check(env, napi_create_array_with_length(env, matrix.cols(), &row));
        const std::int32_t* cells = matrix.row(r);
        for (std::size_t c = 0; c < matrix.cols(); ++c) {
            napi_value number = nullptr;
            check(env, napi_create_double(env, cells[c], &number));
            check(env, napi_set_element(env, row, static_cast<std::uint32_t>(c), number));
        }
        check(env, napi_set_element(env, rows, static_cast<std::uint32_t>(r), row));
    }
    return rows;
}

}  // namespace sorvik::binding
