/*
 * Gives each environment one data record and frees it through the finalizer handed over with it.
 * Both helper scripts are compiled and referenced before the record becomes reachable, and lookups
 * succeed only after that, so installation has to precede the first call that needs the data.
 */
#include "environment_data.hpp"

#include <memory>
#include <stdexcept>

#include "node_api_failure.hpp"
#include "row_appender.hpp"
#include "token_reader.hpp"

namespace sorvik::binding {

namespace {

void delete_reference(napi_env env, napi_ref ref) noexcept {
    if (ref != nullptr) {
        napi_delete_reference(env, ref);
    }
}

void finalize_environment_data(napi_env env, void* data, void* /*hint*/) noexcept {
    auto* owned = static_cast<EnvironmentData*>(data);
    delete_reference(env, owned->row_appender);
    delete_reference(env, owned->token_reader);
    delete_reference(env, owned->scratch);
    delete owned;
}

}  // namespace

void install_environment_data(napi_env env) {
    auto data = std::make_unique<EnvironmentData>();
    try {
        check(env, napi_create_reference(env, compile_row_appender(env), 1, &data->row_appender));
        check(env, napi_create_reference(env, compile_token_reader(env), 1, &data->token_reader));
        check(env, napi_set_instance_data(env, data.get(), finalize_environment_data, nullptr));
    } catch (...) {
        // The finalizer is not registered when a step above fails, so the references made so far
        // are deleted here; one never made is still null and is skipped.
        delete_reference(env, data->row_appender);
        delete_reference(env, data->token_reader);
        throw;
    }
    // The environment now holds the pointer, and the finalizer deletes the record.
    data.release();
}

EnvironmentData& environment_data(napi_env env) {
    void* data = nullptr;
    check(env, napi_get_instance_data(env, &data));
    if (data == nullptr) {
        throw std::logic_error("module not registered in this environment");
    }
    return *static_cast<EnvironmentData*>(data);
}

}  // namespace sorvik::binding
