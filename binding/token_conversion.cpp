#include "token_conversion.hpp"

#include <stdexcept>
#include <string_view>

#include "js_values.hpp"

namespace sorvik::binding {

namespace {

// Room for the UTF-8 text of most strings, so that one read usually suffices.
constexpr std::size_t FIRST_READ_BYTES = 512;

// Appends the code point ids of the string `value`. The text is read into a
// buffer on the stack first: the host writes only whole characters (at most
// four bytes each) and keeps a byte for the terminator, so a text that ends
// more than four bytes before the end of the buffer is complete; otherwise
// its length is asked and it is read again into a buffer of that size.
void append_string_ids(napi_env env, napi_value value, std::vector<std::int32_t>& ids) {
    char first[FIRST_READ_BYTES];
    std::size_t copied = 0;
    check(env, napi_get_value_string_utf8(env, value, first, sizeof(first), &copied));
    if (copied + 4 < sizeof(first)) {
        ids.reserve(copied);
        TokenInterner::append_code_points(std::string_view(first, copied), ids);
        return;
    }
    const std::string text = utf8_text(env, value);
    ids.reserve(text.size());
    TokenInterner::append_code_points(text, ids);
}

enum class ArgumentKind { STRING, ARRAY, INVALID };

ArgumentKind kind_of(napi_env env, napi_value value) {
    napi_valuetype type = napi_undefined;
    check(env, napi_typeof(env, value, &type));
    if (type == napi_string) {
        return ArgumentKind::STRING;
    }
    bool is_array = false;
    check(env, napi_is_array(env, value, &is_array));
    return is_array ? ArgumentKind::ARRAY : ArgumentKind::INVALID;
}

// Throws the host's failure for a value that is no array, exactly as reading
// its length fails.
[[noreturn]] void fail_as_array(napi_env env, napi_value value) {
    std::uint32_t length = 0;
    check(env, napi_get_array_length(env, value, &length));
    throw std::logic_error("array expected");
}

// Throws the host's failure for an element that is no string, exactly as
// reading its text fails.
[[noreturn]] void fail_as_string(napi_env env, napi_value value) {
    std::size_t length = 0;
    check(env, napi_get_value_string_utf8(env, value, nullptr, 0, &length));
    throw std::logic_error("string expected");
}

// Runs the token reader over the array arguments and moves the ids it wrote
// into `result`.
void read_array_ids(napi_env env, const EnvironmentData& data, const ScratchBuffer& scratch, napi_value ref,
                    napi_value hyp, TokenIds& result) {
    napi_value reader = nullptr;
    check(env, napi_get_reference_value(env, data.token_reader, &reader));
    napi_value undefined = nullptr;
    check(env, napi_get_undefined(env, &undefined));
    napi_value capacity = nullptr;
    check(env, napi_create_uint32(env, static_cast<std::uint32_t>(scratch.length()), &capacity));
    const napi_value arguments[] = {ref == nullptr ? undefined : ref, hyp == nullptr ? undefined : hyp,
                                    scratch.array(), capacity};
    napi_value outcome = nullptr;
    check(env, napi_call_function(env, undefined, reader, 4, arguments, &outcome));

    const std::int32_t* cells = scratch.cells();
    std::size_t length = scratch.length();
    napi_valuetype type = napi_undefined;
    check(env, napi_typeof(env, outcome, &type));
    if (type != napi_undefined) {
        bool is_typed_array = false;
        check(env, napi_is_typedarray(env, outcome, &is_typed_array));
        if (!is_typed_array) {
            fail_as_string(env, element(env, outcome, 0));
        }
        void* data_pointer = nullptr;
        check(env, napi_get_typedarray_info(env, outcome, nullptr, &length, &data_pointer, nullptr, nullptr));
        cells = static_cast<const std::int32_t*>(data_pointer);
    }
    const auto m = static_cast<std::size_t>(cells[0]);
    const auto n = static_cast<std::size_t>(cells[1]);
    if (2 + m + n > length) {
        throw std::logic_error("token reader wrote too few ids");
    }
    if (ref != nullptr) {
        result.ref.assign(cells + 2, cells + 2 + m);
    }
    if (hyp != nullptr) {
        result.hyp.assign(cells + 2 + m, cells + 2 + m + n);
    }
}

}  // namespace

TokenIds to_token_ids(napi_env env, napi_value ref, napi_value hyp, const EnvironmentData& data,
                      const ScratchBuffer& scratch) {
    const ArgumentKind ref_kind = kind_of(env, ref);
    if (ref_kind == ArgumentKind::INVALID) {
        fail_as_array(env, ref);
    }
    const ArgumentKind hyp_kind = kind_of(env, hyp);
    TokenIds result;
    // Strings run no user code, so reading them before the arrays is the same
    // as reading them in argument order.
    if (ref_kind == ArgumentKind::STRING) {
        append_string_ids(env, ref, result.ref);
    }
    if (hyp_kind == ArgumentKind::STRING) {
        append_string_ids(env, hyp, result.hyp);
    }
    if (ref_kind == ArgumentKind::ARRAY || hyp_kind == ArgumentKind::ARRAY) {
        read_array_ids(env, data, scratch, ref_kind == ArgumentKind::ARRAY ? ref : nullptr,
                       hyp_kind == ArgumentKind::ARRAY ? hyp : nullptr, result);
    }
    if (hyp_kind == ArgumentKind::INVALID) {
        fail_as_array(env, hyp);
    }
    result.ref_delimiter = delimiter_flags(result.ref);
    result.hyp_delimiter = delimiter_flags(result.hyp);
    return result;
}

}  // namespace sorvik::binding
