// Reads distance arguments into integer tokens; see token_codes.hpp.

#include "binding/sorvik_tools/token_codes.hpp"

#include <algorithm>

#include "binding/edge/call_guard.hpp"

namespace sorvik::binding::tools {

using edge::check;
using edge::checked_get;
using edge::TypeFailure;

namespace {

// Codes of elements that are not a single code point start above U+10FFFF.
constexpr std::uint32_t FIRST_INTERNED_CODE = 0x110000;

}  // namespace

bool read_short_string(napi_env env, napi_value value, char16_t* units, std::size_t capacity, std::size_t& size) {
    const napi_status status = napi_get_value_string_utf16(env, value, units, capacity, &size);
    if (status == napi_string_expected) {
        return false;
    }
    check(env, status);
    // The host keeps one unit for a terminating zero: a full buffer may mean
    // a longer string.
    return size + 1 < capacity;
}

std::uint32_t* TokenCodes::reserve(std::size_t size) {
    if (size <= INLINE_UNITS) {
        data_ = inline_;
    } else {
        heap_.resize(size);
        data_ = heap_.data();
    }
    size_ = 0;
    return data_;
}

const char16_t* TokenCodeReader::read_units(napi_env env, napi_value value, std::size_t& size) {
    std::size_t copied = 0;
    check(env, napi_get_value_string_utf16(env, value, units_, TokenCodes::INLINE_UNITS, &copied));
    // The host keeps one unit for a terminating zero: a full buffer may mean
    // a longer string.
    if (copied + 1 < TokenCodes::INLINE_UNITS) {
        size = copied;
        return units_;
    }
    check(env, napi_get_value_string_utf16(env, value, nullptr, 0, &size));
    long_units_.resize(size + 1);
    check(env, napi_get_value_string_utf16(env, value, long_units_.data(), size + 1, &copied));
    size = copied;
    return long_units_.data();
}

std::uint32_t TokenCodeReader::element_code(const char16_t* units, std::size_t size) {
    key_.resize(size);
    const std::size_t count = utf16_to_code_points(units, size, &key_[0]);
    if (count == 1) {
        return static_cast<std::uint32_t>(key_[0]);
    }
    key_.resize(count);
    const auto found = interned_.find(key_);
    if (found != interned_.end()) {
        return found->second;
    }
    const std::uint32_t code = FIRST_INTERNED_CODE + static_cast<std::uint32_t>(interned_.size());
    interned_.emplace(key_, code);
    return code;
}

void TokenCodeReader::read(napi_env env, napi_value value, const char* name, TokenCodes& out) {
    // Strings first, without asking for the type: the common case costs
    // one call to the host.
    std::size_t copied = 0;
    const napi_status status = napi_get_value_string_utf16(env, value, units_, TokenCodes::INLINE_UNITS, &copied);
    if (status == napi_ok) {
        std::size_t size = copied;
        const char16_t* units = copied + 1 < TokenCodes::INLINE_UNITS ? units_ : read_units(env, value, size);
        std::uint32_t* codes = out.reserve(size);
        out.set_size(utf16_to_code_points(units, size, codes));
        return;
    }
    if (status != napi_string_expected) {
        check(env, status);
    }
    std::uint32_t length = 0;
    const napi_status array_status = napi_get_array_length(env, value, &length);
    if (array_status == napi_array_expected) {
        throw TypeFailure(std::string(name) + " must be a string or an array of strings");
    }
    check(env, array_status);
    // Elements are read one by one: a getter may run, and may fail.
    std::vector<std::uint32_t> codes;
    codes.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        const napi_value element = checked_get<napi_value>(env, napi_get_element, value, i);
        std::size_t size = 0;
        const char16_t* units = read_units(env, element, size);
        codes.push_back(element_code(units, size));
    }
    std::uint32_t* target = out.reserve(codes.size());
    std::copy(codes.begin(), codes.end(), target);
    out.set_size(codes.size());
}

}  // namespace sorvik::binding::tools
