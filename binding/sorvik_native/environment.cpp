// Registration records, their helpers and scratch buffer (environment.hpp).
#include "binding/sorvik_native/environment.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/sorvik_native/embedded_scripts.hpp"
#include "binding/sorvik_native/js_values.hpp"

namespace sorvik::binding::native {

using edge::check;
using edge::checked_get;
using matrix::TokenIds;

namespace {

// Releases what the record holds in JavaScript; the record itself stays
// until its last owner lets go.
void release_js(napi_env env, EnvironmentData& data) noexcept {
    // Each slot is set back to null once its reference is deleted, because this can run twice for
    // one record: when its last live function is collected and again when the environment ends.
    for (napi_ref& ref : data.helpers) {
        if (ref != nullptr) {
            napi_delete_reference(env, ref);
            ref = nullptr;
        }
    }
    for (napi_ref* ref : {&data.array_prototype, &data.object_prototype}) {
        if (*ref != nullptr) {
            napi_delete_reference(env, *ref);
            *ref = nullptr;
        }
    }
    // The cell pointer and length go with the reference: the cells belong to the array, which may
    // be collected from here on.
    if (data.scratch != nullptr) {
        napi_delete_reference(env, data.scratch);
        data.scratch = nullptr;
        data.scratch_cells = nullptr;
        data.scratch_length = 0;
    }
}

// The registrations of this thread whose records are alive, oldest first.
thread_local std::vector<EnvironmentData*> registrations;

// The count starts at 1 for the instance-data slot and rises by one per function. The record
// leaves `registrations` before it is freed, so a later install on this thread does not walk into
// a dead pointer.
void let_go(EnvironmentData* data) noexcept {
    if (--data->owners == 0) {
        registrations.erase(std::remove(registrations.begin(), registrations.end(), data), registrations.end());
        delete data;
    }
}

// Makes the helpers `data` holds strongly weak references.
void weaken_helpers(EnvironmentData& data) noexcept {
    for (std::size_t k = 0; k < static_cast<std::size_t>(Helper::COUNT); ++k) {
        // A strong helper has a count of 1, which one unref takes to 0. The flag keeps a third
        // load of the module from lowering it again.
        if (data.helpers[k] != nullptr && !data.helpers_weak[k]) {
            std::uint32_t count = 0;
            // A failed unref leaves the flag false, so the helper still counts as strong and
            // nothing is thrown out of this noexcept function.
            if (napi_reference_unref(data.env, data.helpers[k], &count) == napi_ok) {
                data.helpers_weak[k] = true;
            }
        }
    }
}

void environment_ended(napi_env env, void* data, void* /*hint*/) noexcept {
    auto* record = static_cast<EnvironmentData*>(data);
    release_js(env, *record);
    let_go(record);
}

// Two counts fall here. With three functions made, `owners` is 4 and `live_functions` 3; after the
// third is collected they are 1 and 0, so the JavaScript values are released while the record
// waits for environment_ended.
void function_collected(napi_env env, void* data, void* /*hint*/) noexcept {
    auto* record = static_cast<EnvironmentData*>(data);
    if (--record->live_functions == 0) {
        release_js(env, *record);
    }
    let_go(record);
}

napi_value run_own_script(napi_env env, std::string_view source) {
    napi_value text = nullptr;
    check(env, napi_create_string_utf8(env, source.data(), source.size(), &text));
    napi_value result = nullptr;
    check(env, napi_run_script(env, text, &result));
    return result;
}

// Runs the helper script that `which` comes from and returns what its
// factory returns. Every script is a function expression taking the shared
// constants (binding/sorvik_native/embedded_scripts.hpp, generated at build
// time) as an object; the row builder takes the row makers of
// row_literals.js and the matrix makers of matrix_literals.js besides.
napi_value compile(napi_env env, Helper which) {
    auto made = [&](std::string_view source) {
        const napi_value shared = run_own_script(env, SHARED_CONSTANTS_JS);
        return call_function(env, run_own_script(env, source), 1, &shared);
    };
    switch (which) {
        case Helper::TOKEN_READER: return made(TOKEN_READER_JS);
        case Helper::ROW_BUILDER: {
            // The order is the row builder's parameter order: shared constants, row makers, matrix
            // makers.
            const napi_value arguments[] = {run_own_script(env, SHARED_CONSTANTS_JS),
                                            call_function(env, run_own_script(env, ROW_LITERALS_JS), 0, nullptr),
                                            call_function(env, run_own_script(env, MATRIX_LITERALS_JS), 0, nullptr)};
            return call_function(env, run_own_script(env, ROW_BUILDER_JS), 3, arguments);
        }
        case Helper::BEAM_INPUT_READER: return made(BEAM_INPUT_READER_JS);
        case Helper::COUNT: break;
    }
    throw std::logic_error("no such helper");
}

}  // namespace

EnvironmentData& install_environment_data(napi_env env) {
    auto* data = new EnvironmentData();
    data->env = env;
    const napi_status status = napi_set_instance_data(env, data, environment_ended, nullptr);
    // A failed call leaves the record without an owner, so it is freed before `check` throws.
    if (status != napi_ok) {
        delete data;
        check(env, status);
    }
    // Runs before the new record is added, so that just the earlier loads are weakened.
    for (EnvironmentData* earlier : registrations) {
        weaken_helpers(*earlier);
    }
    registrations.push_back(data);
    return *data;
}

napi_value new_function(napi_env env, EnvironmentData& data, napi_callback callback) {
    napi_value function = nullptr;
    check(env, napi_create_function(env, nullptr, NAPI_AUTO_LENGTH, callback, &data, &function));
    check(env, napi_add_finalizer(env, function, &data, function_collected, nullptr, nullptr));
    // Counted once the finalizer is attached: if either call above throws, no owner is recorded
    // that function_collected would not later give back.
    ++data.owners;
    ++data.live_functions;
    return function;
}

// A slot is in one of four states: empty (compile), strong (return it), weak but alive (make it
// strong, then return it), or weak and collected (drop the reference and compile again).
napi_value helper(napi_env env, EnvironmentData& data, Helper which) {
    const auto slot = static_cast<std::size_t>(which);
    napi_ref& ref = data.helpers[slot];
    if (ref != nullptr) {
        const napi_value value = reference_value(env, ref);
        if (value != nullptr) {
            if (data.helpers_weak[slot]) {
                check(env, napi_reference_ref(env, ref, nullptr));
                data.helpers_weak[slot] = false;
            }
            return value;
        }
        // Collected while it was held weakly.
        check(env, napi_delete_reference(env, ref));
        // Emptied before compiling, so that if the script throws, the slot does not keep a deleted
        // reference for the next call.
        ref = nullptr;
    }
    const napi_value value = compile(env, which);
    check(env, napi_create_reference(env, value, 1, &ref));
    data.helpers_weak[slot] = false;
    return value;
}

namespace {

napi_value referenced(napi_env env, napi_ref& ref, napi_value (*make)(napi_env)) {
    if (ref == nullptr) {
        check(env, napi_create_reference(env, make(env), 1, &ref));
    }
    return reference_value(env, ref);
}

napi_value made_array_prototype(napi_env env) {
    return prototype_of(env, checked_get<napi_value>(env, napi_create_array));
}

napi_value made_object_prototype(napi_env env) {
    return prototype_of(env, checked_get<napi_value>(env, napi_create_object));
}

}  // namespace

napi_value builtin_array_prototype(napi_env env, EnvironmentData& data, bool* chain_is_builtin) {
    const napi_value array_prototype = referenced(env, data.array_prototype, made_array_prototype);
    const napi_value object_prototype = referenced(env, data.object_prototype, made_object_prototype);
    // Compared afresh on each call, since a script can change the prototype of Array.prototype
    // between two calls.
    check(env, napi_strict_equals(env, prototype_of(env, array_prototype), object_prototype, chain_is_builtin));
    return array_prototype;
}

// `data_` stays null here, so the destructor leaves the registration's in-use flag alone.
ScratchBuffer::ScratchBuffer(napi_env env, std::size_t length) : length_(length) {
    void* cells = nullptr;
    array_ = new_typed_array(env, napi_int32_array, length, &cells);
    cells_ = static_cast<std::int32_t*>(cells);
}

ScratchBuffer::ScratchBuffer(napi_env env, EnvironmentData& data) {
    if (data.scratch_in_use) {
        void* cells = nullptr;
        length_ = REUSED_LENGTH;
        array_ = new_typed_array(env, napi_int32_array, length_, &cells);
        cells_ = static_cast<std::int32_t*>(cells);
        return;
    }
    if (data.scratch != nullptr) {
        // The handle obtained here keeps the weakly held array alive while this call uses it.
        array_ = reference_value(env, data.scratch);
    }
    if (array_ == nullptr) {
        // Never made, or collected since: the reference is weak, so that a
        // registration the host keeps alive but no longer calls (a module
        // loaded afresh many times) holds no buffer after a collection.
        if (data.scratch != nullptr) {
            check(env, napi_delete_reference(env, data.scratch));
            data.scratch = nullptr;
        }
        void* cells = nullptr;
        array_ = new_typed_array(env, napi_int32_array, REUSED_LENGTH, &cells);
        // An initial count of 0 makes the reference weak; `array_` holds the new buffer meanwhile.
        check(env, napi_create_reference(env, array_, 0, &data.scratch));
        data.scratch_cells = static_cast<std::int32_t*>(cells);
        data.scratch_length = REUSED_LENGTH;
    }
    cells_ = data.scratch_cells;
    length_ = data.scratch_length;
    // Set after the last step that can throw: a constructor that throws gets no destructor call,
    // and the flag would then stay set, giving later calls a fresh buffer each.
    data.scratch_in_use = true;
    data_ = &data;
}

ScratchBuffer::~ScratchBuffer() {
    if (data_ != nullptr) {
        data_->scratch_in_use = false;
    }
}

TokenIdsLease::TokenIdsLease(EnvironmentData& data) : data_(data), tokens_(std::move(data.spare_tokens)) {
    // A moved-from vector has unspecified contents, so a fresh value is put in its place for a
    // nested call to find.
    data.spare_tokens = TokenIds();
    // Clearing drops the ids but keeps the capacity, which is what the lease reuses.
    tokens_.ref.clear();
    tokens_.hyp.clear();
}

TokenIdsLease::~TokenIdsLease() {
    // Capacity is tested, not size, and both vectors must pass: room for 70000 ids in `ref` is
    // above 65536, so `hyp` is dropped with it. Otherwise the outer call's vectors replace those a
    // nested call handed back.
    if (tokens_.ref.capacity() <= REUSED_TOKENS && tokens_.hyp.capacity() <= REUSED_TOKENS) {
        data_.spare_tokens = std::move(tokens_);
    }
}

}  // namespace sorvik::binding::native
