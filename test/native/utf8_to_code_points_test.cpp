#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "beam/utf8_to_code_points.hpp"

namespace sorvik {

using beam::utf8_to_code_points;
namespace {

TEST(Utf8ToCodePoints, DecodesEveryLength) {
    EXPECT_EQ(utf8_to_code_points(""), U"");
    EXPECT_EQ(utf8_to_code_points("a<\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80>"), U"a<\u00E9\u20AC\U0001F600>");
    EXPECT_EQ(utf8_to_code_points("\xF4\x8F\xBF\xBF"), U"\U0010FFFF");
    EXPECT_EQ(utf8_to_code_points(std::string("a\0b", 3)), std::u32string(U"a\0b", 3));
}

TEST(Utf8ToCodePoints, RefusesWhatCannotBeDecoded) {
    const char* const bad[] = {
        "\x80",              // continuation byte as lead
        "a\xFF",             // no lead byte
        "\xF8\x88\x80\x80",  // five-byte form
        "\xC3",              // cut short
        "\xF0\x9F\x98",      // cut short
        "\xC3(",             // not continued by a continuation byte
        "\xF4\x90\x80\x80",  // above 0x10FFFF
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // surrogate
    };
    for (const char* text : bad) {
        try {
            utf8_to_code_points(text);
            ADD_FAILURE() << "accepted " << testing::PrintToString(std::string(text));
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "bad conversion");
        }
    }
}

}  // namespace
}  // namespace sorvik
