#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>

#include "environment_data.hpp"

namespace sorvik::binding {

// An Int32Array of at least the requested length for the rest of one call.
// The environment's reused buffer is taken when it is large enough and no
// other call holds it; otherwise (a nested call, a very long row) a fresh
// buffer is made for this call alone. The reused one is handed back when the
// lease ends.
class ScratchBuffer {
public:
    // The length of the environment's reused buffer, in cells.
    static constexpr std::size_t REUSED_LENGTH = 64 * 1024;

    ScratchBuffer(napi_env env, EnvironmentData& data, std::size_t length);
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    napi_value array() const noexcept { return array_; }
    std::int32_t* cells() const noexcept { return cells_; }
    std::size_t length() const noexcept { return length_; }

private:
    EnvironmentData& data_;
    bool holds_reused_ = false;
    napi_value array_ = nullptr;
    std::int32_t* cells_ = nullptr;
    std::size_t length_ = 0;
};

}  // namespace sorvik::binding
