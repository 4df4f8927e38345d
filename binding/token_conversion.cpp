#include "token_conversion.hpp"

#include <string_view>

#include "../matrix/split_code_points.hpp"
#include "js_values.hpp"

namespace sorvik::binding {

namespace {

// Room for the UTF-8 text of most tokens, so that one read usually suffices.
constexpr std::size_t FIRST_READ_BYTES = 256;

// The UTF-8 text of the string `value`, read into `buffer`. The host writes
// only whole characters (at most four bytes each) and leaves a byte for the
// terminator, so a text that ends more than four bytes before the end of the
// buffer is complete; otherwise its length is asked and it is read again.
std::string_view read_utf8(napi_env env, napi_value value, std::string& buffer) {
    if (buffer.size() < FIRST_READ_BYTES) {
        buffer.resize(FIRST_READ_BYTES);
    }
    std::size_t copied = 0;
    check(env, napi_get_value_string_utf8(env, value, buffer.data(), buffer.size(), &copied));
    if (copied + 4 < buffer.size()) {
        return std::string_view(buffer.data(), copied);
    }
    std::size_t length = 0;
    check(env, napi_get_value_string_utf8(env, value, nullptr, 0, &length));
    buffer.resize(length + 1);
    check(env, napi_get_value_string_utf8(env, value, buffer.data(), buffer.size(), &copied));
    return std::string_view(buffer.data(), copied);
}

class TokenIdReader {
public:
    std::vector<std::int32_t> read(napi_env env, napi_value value) {
        std::vector<std::int32_t> ids;
        napi_valuetype type = napi_undefined;
        check(env, napi_typeof(env, value, &type));
        if (type == napi_string) {
            const std::string_view text = read_utf8(env, value, buffer_);
            ids.reserve(text.size());
            TokenInterner::append_code_points(text, ids);
            return ids;
        }
        ids.reserve(array_length(env, value));
        for (std::uint32_t i = 0; i < array_length(env, value); ++i) {
            HandleScope scope(env);
            ids.push_back(interner_.id_of(read_utf8(env, element(env, value, i), buffer_)));
        }
        return ids;
    }

private:
    TokenInterner interner_;
    std::string buffer_;
};

}  // namespace

TokenSequence to_token_sequence(napi_env env, napi_value value) {
    napi_valuetype type = napi_undefined;
    check(env, napi_typeof(env, value, &type));
    if (type == napi_string) {
        return split_code_points(utf8_text(env, value));
    }
    TokenSequence tokens;
    tokens.reserve(array_length(env, value));
    for (std::uint32_t i = 0; i < array_length(env, value); ++i) {
        HandleScope scope(env);
        tokens.push_back(utf8_text(env, element(env, value, i)));
    }
    return tokens;
}

TokenIds to_token_ids(napi_env env, napi_value ref, napi_value hyp) {
    TokenIdReader reader;
    TokenIds result;
    result.ref = reader.read(env, ref);
    result.hyp = reader.read(env, hyp);
    result.ref_delimiter = delimiter_flags(result.ref);
    result.hyp_delimiter = delimiter_flags(result.hyp);
    return result;
}

}  // namespace sorvik::binding
