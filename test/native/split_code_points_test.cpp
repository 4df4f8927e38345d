#include "matrix/split_code_points.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvik {

using matrix::split_code_points;
using matrix::utf8_sequence_length;
namespace {

// Byte sequences that JavaScript strings cannot produce, and the tokens or
// failure each must give. Only the lead byte decides a sequence's length.
struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> tokens;  // expected tokens when `failure` is null
    const char* failure;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitCodePointsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCodePointsTest, SplitsOrFails) {
    const SplitCase& c = GetParam();
    if (c.failure == nullptr) {
        EXPECT_EQ(split_code_points(c.bytes), c.tokens);
        return;
    }
    try {
        split_code_points(c.bytes);
        FAIL() << "expected \"" << c.failure << "\"";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.failure);
    }
}

const char* const INVALID = "Invalid UTF-8 sequence";
const char* const TRUNCATED = "Truncated UTF-8 sequence";

// clang-format off
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Bytes, SplitCodePointsTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}, nullptr},
        SplitCase{"Ascii", "ab<", {"a", "b", "<"}, nullptr},
        SplitCase{"NulIsOneToken", std::string("a\0b", 3), {"a", std::string(1, '\0'), "b"}, nullptr},
        SplitCase{"AllLengths", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                  {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}, nullptr},
        // The bytes after a lead byte are not examined.
        SplitCase{"NonContinuationTail", "\xC3\x41", {"\xC3\x41"}, nullptr},
        SplitCase{"Overlong", "\xC0\x80", {"\xC0\x80"}, nullptr},
        SplitCase{"EncodedSurrogate", "\xED\xA0\x80", {"\xED\xA0\x80"}, nullptr},
        SplitCase{"LeadF7", "\xF7\xBF\xBF\xBF", {"\xF7\xBF\xBF\xBF"}, nullptr},
        SplitCase{"FourByteLeadSwallowsAscii", "\xF0" "abc" "d", {"\xF0" "abc", "d"}, nullptr},
        SplitCase{"LoneContinuation", "\x80", {}, INVALID},
        SplitCase{"ContinuationBF", "a\xBF", {}, INVALID},
        SplitCase{"ContinuationAfterToken", "\xC3\xA9\x80", {}, INVALID},
        SplitCase{"LoneTwoByteLead", "\xC3", {}, TRUNCATED},
        SplitCase{"ThreeByteLeadShort", "a\xE2\x82", {}, TRUNCATED},
        SplitCase{"FourByteLeadShort", "\xF0\x9F\x98", {}, TRUNCATED},
        // The lead-byte test comes before the length test: 0xF8..0xFF are
        // invalid even where any sequence would also be truncated.
        SplitCase{"F8AsLastByte", "ab\xF8", {}, INVALID},
        SplitCase{"FFAsLastByte", "\xFF", {}, INVALID},
        SplitCase{"F8WithTail", "\xF8\x80\x80\x80\x80", {}, INVALID}),
    // clang-format on
    // clang-format on
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(Utf8SequenceLength, EveryLeadByte) {
    for (int b = 0; b < 256; ++b) {
        int expected = 0;
        if (b < 0x80) {
            expected = 1;
        } else if (b >= 0xC0 && b <= 0xDF) {
            expected = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            expected = 3;
        } else if (b >= 0xF0 && b <= 0xF7) {
            expected = 4;
        }
        EXPECT_EQ(utf8_sequence_length(static_cast<unsigned char>(b)), expected) << "byte " << b;
    }
}

}  // namespace
}  // namespace sorvik
