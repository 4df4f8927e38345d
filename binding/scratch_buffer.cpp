/*
 * Provides the Int32Array that a call fills, either leased from the environment's data or made for
 * that call. The first lease creates the shared array and later ones reuse it. The in-use flag
 * passes from constructor to destructor and sends overlapping calls to a buffer of their own.
 */
#include "scratch_buffer.hpp"

#include <limits>
#include <stdexcept>

#include "node_api_failure.hpp"

namespace sorvik::binding {

namespace {

// A new Int32Array of `length` cells over its own ArrayBuffer, whose cells
// live outside the JavaScript heap and so never move.
napi_value new_int32_array(napi_env env, std::size_t length, std::int32_t** cells) {
    // Keeps the byte count from wrapping: with a 32-bit size_t, 2^30 cells times 4 bytes would
    // come out as 0.
    if (length > std::numeric_limits<std::size_t>::max() / sizeof(std::int32_t)) {
        throw std::length_error("scratch buffer too large");
    }
    void* data = nullptr;
    napi_value buffer = nullptr;
    check(env, napi_create_arraybuffer(env, length * sizeof(std::int32_t), &data, &buffer));
    napi_value array = nullptr;
    check(env, napi_create_typedarray(env, napi_int32_array, length, buffer, 0, &array));
    *cells = static_cast<std::int32_t*>(data);
    return array;
}

}  // namespace

ScratchBuffer::ScratchBuffer(napi_env env, std::size_t length) : length_(length) {
    array_ = new_int32_array(env, length, &cells_);
}

ScratchBuffer::ScratchBuffer(napi_env env, EnvironmentData& data) {
    if (data.scratch_in_use) {
        length_ = REUSED_LENGTH;
        array_ = new_int32_array(env, length_, &cells_);
        return;
    }
    if (data.scratch == nullptr) {
        std::int32_t* cells = nullptr;
        const napi_value array = new_int32_array(env, REUSED_LENGTH, &cells);
        // The strong reference keeps the array alive between calls, and with it the memory that
        // the stored cell pointer refers to.
        check(env, napi_create_reference(env, array, 1, &data.scratch));
        data.scratch_cells = cells;
        data.scratch_length = REUSED_LENGTH;
    }
    check(env, napi_get_reference_value(env, data.scratch, &array_));
    cells_ = data.scratch_cells;
    length_ = data.scratch_length;
    // Set after the last step that can throw: a destructor does not run for a constructor that
    // failed, so a flag set earlier would stay set.
    data.scratch_in_use = true;
    data_ = &data;
}

ScratchBuffer::~ScratchBuffer() {
    // Null for a fresh buffer, which must not clear the flag of the outer lease.
    if (data_ != nullptr) {
        data_->scratch_in_use = false;
    }
}

}  // namespace sorvik::binding
