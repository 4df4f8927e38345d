// Checked Node-API calls (js_values.hpp).
#include "binding/sorvik_native/js_values.hpp"

#include <cstdlib>
#include <limits>
#include <new>

namespace sorvik::binding::native {

using edge::check;
using edge::checked_get;

std::string utf8_text(napi_env env, napi_value value) {
    std::size_t length = 0;
    check(env, napi_get_value_string_utf8(env, value, nullptr, 0, &length));
    // Node-API counts the terminator in the buffer size but not in the lengths it reports: for
    // "abc" length is 3, the buffer is 4 and copied is 3. Without the extra byte the last
    // character would be cut off.
    std::string text(length + 1, '\0');
    std::size_t copied = 0;
    check(env, napi_get_value_string_utf8(env, value, text.data(), text.size(), &copied));
    text.resize(copied);
    return text;
}

std::uint32_t array_length(napi_env env, napi_value value) {
    return checked_get<std::uint32_t>(env, napi_get_array_length, value);
}

napi_value element(napi_env env, napi_value object, std::uint32_t index) {
    return checked_get<napi_value>(env, napi_get_element, object, index);
}

napi_value named_property(napi_env env, napi_value object, const char* name) {
    return checked_get<napi_value>(env, napi_get_named_property, object, name);
}

// No range check is made: a fraction is cut toward zero, NaN and infinities become 0, and larger
// numbers keep their low 32 bits, so 4294967301 gives 5.
std::int32_t int32_value(napi_env env, napi_value value) {
    return checked_get<std::int32_t>(env, napi_get_value_int32, value);
}

bool bool_value(napi_env env, napi_value value) { return checked_get<bool>(env, napi_get_value_bool, value); }

napi_value undefined_value(napi_env env) { return checked_get<napi_value>(env, napi_get_undefined); }

napi_value number_value(napi_env env, double value) { return checked_get<napi_value>(env, napi_create_double, value); }

napi_value prototype_of(napi_env env, napi_value value) {
    return checked_get<napi_value>(env, napi_get_prototype, value);
}

napi_value reference_value(napi_env env, napi_ref ref) {
    return checked_get<napi_value>(env, napi_get_reference_value, ref);
}

napi_value call_function(napi_env env, napi_value function, std::size_t argc, const napi_value* argv) {
    return checked_get<napi_value>(env, napi_call_function, undefined_value(env), function, argc, argv);
}

namespace {

// Below this many bytes an ArrayBuffer is always asked for directly.
constexpr std::size_t PROBED_BYTES = std::size_t{1} << 20;

}  // namespace

napi_value new_typed_array(napi_env env, napi_typedarray_type type, std::size_t length, void** cells) {
    const std::size_t cell_size = type == napi_float64_array ? sizeof(double) : sizeof(std::int32_t);
    // Dividing keeps the test itself from overflowing; a wrapped product would give a buffer far
    // smaller than the length asked for.
    if (length > std::numeric_limits<std::size_t>::max() / cell_size) {
        throw std::bad_alloc();
    }
    const std::size_t bytes = length * cell_size;
    // Reached from 131072 doubles or 262144 int32 cells on.
    if (bytes >= PROBED_BYTES) {
        void* probe = std::malloc(bytes);
        if (probe == nullptr) {
            throw std::bad_alloc();
        }
        // Freed before the host allocates, so the two blocks are never held together.
        std::free(probe);
    }
    napi_value buffer = nullptr;
    check(env, napi_create_arraybuffer(env, bytes, cells, &buffer));
    napi_value array = nullptr;
    check(env, napi_create_typedarray(env, type, length, buffer, 0, &array));
    return array;
}

// When opening fails, check() throws out of the constructor and the destructor does not run, so no
// unopened scope is closed.
HandleScope::HandleScope(napi_env env) : env_(env) { check(env, napi_open_handle_scope(env, &scope_)); }

// The status is dropped because a throw from a destructor would end the process. Handles made
// inside the scope must not be used after this.
HandleScope::~HandleScope() { napi_close_handle_scope(env_, scope_); }

}  // namespace sorvik::binding::native
