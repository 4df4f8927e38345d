#include "matrix/utf16_token_ids.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matrix/token_ids.hpp"

namespace sorvik {

using matrix::TokenInterner;
using matrix::Utf16TokenInterner;
namespace {

// The UTF-8 form of UTF-16 text as the host gives it: a lone surrogate
// becomes U+FFFD.
std::string utf8_of(const std::u16string& text) {
    std::string out;
    auto put = [&](char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char16_t unit = text[k];
        if (unit >= 0xD800 && unit < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] < 0xE000) {
            put(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                (static_cast<char32_t>(text[k + 1]) - 0xDC00));
            ++k;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            put(0xFFFD);
        } else {
            put(unit);
        }
    }
    return out;
}

// Tokens read from JavaScript strings must get exactly the ids their UTF-8
// form gets, so that a string argument and an array argument compare alike:
// packed single code points of every length, lone surrogates as U+FFFD, a
// surrogate pair cut between two tokens, empty and repeated words.
TEST(Utf16TokenIds, AgreeWithTheIdsOfTheUtf8Form) {
    const std::vector<std::u16string> tokens = {
        u"a",      u"<",      u"\u00e9", u"\u20ac",  u"\U0001F600", u"\xD800", u"\xDC00",
        u"\uFFFD", u"",       u"ab",     u"a\xD800", u"a\uFFFD",    u"ab",     u"\U0001F600\U0001F600",
        u"\xD83D", u"\xDE00", u"",       u"word",    u"word",
    };
    std::u16string text;
    std::vector<std::int32_t> lengths;
    for (const std::u16string& token : tokens) {
        text += token;
        lengths.push_back(static_cast<std::int32_t>(token.size()));
    }
    Utf16TokenInterner utf16;
    std::vector<std::int32_t> got;
    EXPECT_EQ(utf16.append_ids(text.data(), lengths.data(), lengths.size(), got), text.size());
    TokenInterner utf8;
    ASSERT_EQ(got.size(), tokens.size());
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        EXPECT_EQ(got[k], utf8.id_of(utf8_of(tokens[k]))) << "token " << k;
    }
}

}  // namespace
}  // namespace sorvik
