#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>

#include "environment_data.hpp"

namespace sorvik::binding {

// An Int32Array that one call writes into and hands to JavaScript. The
// environment's reused buffer is leased when no other call holds it, and
// handed back when the lease ends; a nested call, or a row too long for it,
// gets a fresh buffer for that call alone.
class ScratchBuffer {
public:
    // The length of the environment's reused buffer, in cells.
    static constexpr std::size_t REUSED_LENGTH = 64 * 1024;

    // Leases the environment's reused buffer, or makes a fresh one of the
    // same length when another call holds it.
    ScratchBuffer(napi_env env, EnvironmentData& data);
    // A fresh buffer of `length` cells for this call alone.
    ScratchBuffer(napi_env env, std::size_t length);
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    napi_value array() const noexcept { return array_; }
    std::int32_t* cells() const noexcept { return cells_; }
    std::size_t length() const noexcept { return length_; }

private:
    EnvironmentData* data_ = nullptr;
    napi_value array_ = nullptr;
    std::int32_t* cells_ = nullptr;
    std::size_t length_ = 0;
};

}  // namespace sorvik::binding
