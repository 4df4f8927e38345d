#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>

namespace sorvik::binding {

// What the module keeps for each environment (main thread or worker) that
// registers it: the two compiled helpers and the scratch buffer through which
// token ids and matrix rows cross between JavaScript and native code. It is
// the environment's instance data, created at registration and freed by the
// instance-data finalizer when the environment ends.
struct EnvironmentData {
    // The function compiled by compile_row_appender (row_appender.hpp).
    napi_ref row_appender = nullptr;
    // The function compiled by compile_token_reader (token_reader.hpp).
    napi_ref token_reader = nullptr;
    // A reused Int32Array over an ArrayBuffer that is never detached, made at
    // the first matrix call; its cells stay where they are for its lifetime.
    napi_ref scratch = nullptr;
    std::int32_t* scratch_cells = nullptr;
    std::size_t scratch_length = 0;
    // Set while a call writes into the scratch buffer. User code that runs
    // during a call can call the module again; that nested call must not
    // overwrite the cells the outer call has not handed over yet.
    bool scratch_in_use = false;
};

// Creates the environment's data and sets it as the instance data. Throws on
// failure.
void install_environment_data(napi_env env);

// The data installed for `env`. Throws when there is none.
EnvironmentData& environment_data(napi_env env);

}  // namespace sorvik::binding
