// What the module keeps for one registration (each load of it by the main
// thread or a worker): its JavaScript helpers, compiled at first use, and a
// reused scratch buffer. Constant cost per access.
//
// A registration ends when the environment ends, or earlier when all the
// functions it made have been collected (a test runner that drops its module
// registry and loads the module again): the helpers and the buffer are then
// released. Node runs that finalizer from its event loop, later than the
// collection, and its module records may keep every registration's
// functions alive; so a new registration on a thread makes the helpers of
// the earlier ones there weak, and the scratch buffer, the one large part,
// is held weakly throughout. Loading the module many times thus keeps
// nothing of the earlier loads past a collection.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>

#include "matrix/token_ids.hpp"

namespace sorvik::binding::native {

using matrix::TokenIds;

// The helpers of binding/sorvik_native/js/, each a factory run once and the function it
// returns kept.
enum class Helper { TOKEN_READER, ROW_BUILDER, BEAM_INPUT_READER, COUNT };

struct EnvironmentData {
    napi_env env = nullptr;
    // Held strongly while this is the latest registration of its thread;
    // weakly (`helpers_weak`) once the module has been loaded again there,
    // so that a host that loads it many times keeps no helpers of earlier
    // loads beyond the next collection, even while it keeps their
    // functions. A call of such a load holds them strongly again.
    napi_ref helpers[static_cast<std::size_t>(Helper::COUNT)] = {};
    bool helpers_weak[static_cast<std::size_t>(Helper::COUNT)] = {};
    // The built-in Array.prototype and Object.prototype of the environment,
    // taken from arrays and objects made by the host (the globals may have
    // been replaced); their identity never changes.
    napi_ref array_prototype = nullptr;
    napi_ref object_prototype = nullptr;
    // A reused Int32Array over an ArrayBuffer that is never detached, made at
    // the first call that needs it and held weakly (made again once
    // collected); its cells stay where they are while it lives.
    napi_ref scratch = nullptr;
    std::int32_t* scratch_cells = nullptr;
    std::size_t scratch_length = 0;
    // Set while a call holds the scratch buffer. User code that runs during a
    // call can call the module again; that nested call gets a buffer of its
    // own instead of overwriting cells the outer call has not read yet.
    bool scratch_in_use = false;
    // The token vectors of the last matrix call, emptied, kept for their
    // room (see TokenIdsLease).
    TokenIds spare_tokens;
    // The environment's instance-data slot plus each function not yet
    // collected; the record is freed when the last of them lets go.
    int owners = 1;
    int live_functions = 0;
};

// Creates the registration's record, owned by the environment's instance
// data.
EnvironmentData& install_environment_data(napi_env env);

// Makes a function bound to `callback` that holds the record until the
// function is collected.
napi_value new_function(napi_env env, EnvironmentData& data, napi_callback callback);

// The helper, compiling it at its first use in this registration.
napi_value helper(napi_env env, EnvironmentData& data, Helper which);

// The built-in Array.prototype, and whether its prototype is still the
// built-in Object.prototype (so that no proxy or other exotic object sits on
// an array's prototype chain).
napi_value builtin_array_prototype(napi_env env, EnvironmentData& data, bool* chain_is_builtin);

// An Int32Array that one call writes into and hands to JavaScript: the
// registration's reused buffer when no other call holds it (handed back when
// the lease ends), else, and for a length above it, a fresh buffer for this
// call alone.
class ScratchBuffer {
public:
    // The length of the reused buffer, in cells.
    static constexpr std::size_t REUSED_LENGTH = 64 * 1024;

    ScratchBuffer(napi_env env, EnvironmentData& data);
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

// The token vectors of one matrix call: the registration's spare ones,
// emptied (a nested call finds none and allocates its own), handed back for
// the next call when the lease ends unless they grew past REUSED_TOKENS.
class TokenIdsLease {
public:
    static constexpr std::size_t REUSED_TOKENS = 64 * 1024;

    explicit TokenIdsLease(EnvironmentData& data);
    ~TokenIdsLease();
    TokenIdsLease(const TokenIdsLease&) = delete;
    TokenIdsLease& operator=(const TokenIdsLease&) = delete;

    TokenIds& tokens() noexcept { return tokens_; }

private:
    EnvironmentData& data_;
    TokenIds tokens_;
};

}  // namespace sorvik::binding::native
