/*
 * Checks that integer token ids stand in faithfully for the tokens: equal tokens share an id,
 * different ones do not, and delimiters can be told from the id alone. Ids come by two routes,
 * whole text through the static append_code_points and single tokens through id_of on an interner,
 * and both must agree. As the static route uses no interner object, a code point's id cannot
 * depend on what some interner has seen. split_code_points and is_delimiter serve as the
 * references for splitting, error messages and delimiters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "matrix/delimiter_set.hpp"
#include "matrix/split_code_points.hpp"
#include "matrix/token_ids.hpp"

namespace sorvik {

using matrix::delimiter_set;
using matrix::is_delimiter;
using matrix::split_code_points;
using matrix::TokenInterner;
using matrix::TokenSequence;
namespace {

std::vector<std::int32_t> code_point_ids(const std::string& text) {
    std::vector<std::int32_t> ids;
    TokenInterner::append_code_points(text, ids);
    return ids;
}

// The ids of a text's code points must be those of the same code points given
// as whole tokens, for every length of sequence, and different for different
// tokens.
TEST(TokenInterner, CodePointsAndWholeTokensShareIds) {
    // The last token is the lead byte C3 followed by "A": the lead byte alone sets the length, so
    // the pair is one token and needs an id apart from that of C3 A9.
    const std::string text = "a<\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80>\xC3\x41";
    const TokenSequence pieces = split_code_points(text);
    TokenInterner interner;
    std::vector<std::int32_t> whole;
    for (const std::string& piece : pieces) {
        whole.push_back(interner.id_of(piece));
    }
    EXPECT_EQ(code_point_ids(text), whole);
    for (std::size_t a = 0; a < pieces.size(); ++a) {
        for (std::size_t b = 0; b < pieces.size(); ++b) {
            EXPECT_EQ(whole[a] == whole[b], pieces[a] == pieces[b]) << a << " " << b;
        }
    }
}

TEST(TokenInterner, OtherTokensGetTheirOwnIdsOncePerText) {
    TokenInterner interner;
    // The first five tokens are distinct and the last two repeat indexes 1 and 0, which is why the
    // loops below stop at 5.
    const std::vector<std::string> tokens = {"", "ab", "<<", "\x80", "a\xC3\xA9", "ab", ""};
    std::vector<std::int32_t> ids;
    for (const std::string& token : tokens) {
        ids.push_back(interner.id_of(token));
    }
    EXPECT_EQ(ids[1], ids[5]);
    EXPECT_EQ(ids[0], ids[6]);
    for (std::size_t a = 0; a < 5; ++a) {
        for (std::size_t b = a + 1; b < 5; ++b) {
            EXPECT_NE(ids[a], ids[b]);
        }
        // No code point of any length can take an interned id.
        for (const char* code_point : {"a", "<", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xDF\xBF"}) {
            EXPECT_NE(ids[a], interner.id_of(code_point));
        }
    }
}

TEST(TokenInterner, DelimiterIdsAreExactlyTheDelimiters) {
    TokenInterner interner;
    const struct {
        const char* token;
        bool delimiter;
    } cases[] = {{"<", true}, {">", true}, {"<<", false}, {"< ", false}, {"a", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TokenInterner::is_delimiter_id(interner.id_of(c.token)), c.delimiter) << c.token;
    }
    // Every one-byte token, against the delimiter set itself.
    for (int byte = 0; byte < 0x80; ++byte) {
        // The count constructor makes byte 0 a one-character token, not an empty string.
        const std::string token(1, static_cast<char>(byte));
        EXPECT_EQ(TokenInterner::is_delimiter_id(interner.id_of(token)), is_delimiter(token)) << byte;
    }
}

TEST(TokenInterner, SplitFailuresAreThoseOfSplitCodePoints) {
    const struct {
        std::string text;
        const char* message;
    } cases[] = {{"\x80", "Invalid UTF-8 sequence"},
                 {"a\xF8", "Invalid UTF-8 sequence"},
                 {"\xC3", "Truncated UTF-8 sequence"},
                 {"ab\xF0\x9F\x98", "Truncated UTF-8 sequence"}};
    for (const auto& c : cases) {
        try {
            code_point_ids(c.text);
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << "no failure for case " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace sorvik
