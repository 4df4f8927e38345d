// Words and joined code points of UTF-8 texts: White_Space runs and ends,
// ids shared between texts, malformed UTF-8 refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "beam/utf8_to_code_points.hpp"
#include "score/error_rate_tokens.hpp"

namespace sorvik::score {

using beam::utf8_to_code_points;
namespace {

std::vector<std::int32_t> code_points(const std::u32string& text) { return {text.begin(), text.end()}; }

TEST(TextTokens, SplitsOnWhiteSpaceAndJoinsWordsBySingleSpaces) {
    struct Case {
        std::string text;
        std::vector<std::int32_t> words;
        std::u32string characters;
    };
    const std::vector<Case> cases = {
        {"", {}, U""},
        {" \t\n ", {}, U""},
        {"a", {0}, U"a"},
        {"  a \t b  ", {0, 1}, U"a b"},
        {"b a b", {1, 0, 1}, U"b a b"},
        // NEL, NBSP, ideographic space and the line separator split; ZWSP and ZWNBSP do not
        {"a\xC2\x85"
         "b\xC2\xA0"
         "c\xE3\x80\x80"
         "d\xE2\x80\xA8"
         "e",
         {0, 1, 2, 3, 4},
         U"a b c d e"},
        {"a\xE2\x80\x8B"
         "b\xEF\xBB\xBF"
         "c",
         {5},
         U"a\u200Bb\uFEFFc"},
        {"\xF0\x9D\x94\xB8\xC3\xA9", {6}, U"\U0001D538\u00E9"},
    };
    // The interner keeps views of the words: these outlive it.
    const std::vector<std::string> seeds = {"a",
                                            "b",
                                            "c",
                                            "d",
                                            "e",
                                            "a\xE2\x80\x8B"
                                            "b\xEF\xBB\xBF"
                                            "c",
                                            "\xF0\x9D\x94\xB8\xC3\xA9"};
    WordIds ids;
    for (const std::string& seed : seeds) ids.intern(seed);
    for (const Case& c : cases) {
        const TextTokens tokens = text_tokens(c.text, ids);
        EXPECT_EQ(tokens.words, c.words) << c.text;
        EXPECT_EQ(tokens.characters, code_points(c.characters)) << c.text;
    }
}

// The tokens and the search's input share one strict decoder: the same texts
// are refused, with the same message.
TEST(TextTokens, RefusesMalformedUtf8AsTheSearchInputDoes) {
    for (const std::string bad : {"\x80", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x28\xA1"}) {
        for (const auto& decode : {+[](const std::string& text) {
                                       WordIds fresh;
                                       text_tokens(text, fresh);
                                   },
                                   +[](const std::string& text) { utf8_to_code_points(text); }}) {
            try {
                decode(bad);
                ADD_FAILURE() << "accepted " << bad;
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "bad conversion") << bad;
            }
        }
    }
}

}  // namespace
}  // namespace sorvik::score
