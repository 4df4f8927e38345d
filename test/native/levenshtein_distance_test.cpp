#include "score/levenshtein_distance.hpp"
#include "score/bit_parallel_lcs.hpp"
#include "score/bit_parallel_levenshtein.hpp"
#include "score/levenshtein_distances.hpp"
#include "score/pattern_bits.hpp"
#include "test/fuzz/levenshtein_distance_case.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sorvik::score {

using matrix::CostModel;
namespace {

using Tokens = std::vector<std::uint32_t>;

constexpr std::uint32_t LT = '<';
constexpr std::uint32_t GT = '>';

// The plain dynamic programme with the costs written out, one row kept
// (shared with the fuzz target): substitution 1 (Levenshtein), or 2, or 3
// with a delimiter (sorvik).
std::size_t reference_distance(const Tokens& ref, const Tokens& hyp, CostModel model) {
    return sorvik::fuzz::plain_distance(ref, hyp, model);
}

std::size_t distance(const Tokens& ref, const Tokens& hyp, CostModel model,
                     std::size_t max_distance = NO_MAX_DISTANCE) {
    return levenshtein_distance(ref.data(), ref.size(), hyp.data(), hyp.size(), model, max_distance);
}

Tokens tokens_of(const std::string& text) { return Tokens(text.begin(), text.end()); }

struct FixedCase {
    const char* ref;
    const char* hyp;
    std::size_t levenshtein;
    std::size_t sorvik;
};

TEST(LevenshteinDistance, SmallCasesUnderBothModels) {
    const FixedCase cases[] = {
        {"", "", 0, 0},
        {"abc", "", 3, 3},
        {"", "abcd", 4, 4},
        {"kitten", "sitting", 3, 5},
        {"a<b", "ab", 1, 1},
        // A delimiter against another token: two steps under sorvik either way.
        {"<", "a", 1, 2},
        {"<", ">", 1, 2},
        {"ab", "ba", 2, 2},
        {"flaw", "lawn", 2, 2},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(std::string(c.ref) + " / " + c.hyp);
        EXPECT_EQ(distance(tokens_of(c.ref), tokens_of(c.hyp), CostModel::LEVENSHTEIN), c.levenshtein);
        EXPECT_EQ(distance(tokens_of(c.ref), tokens_of(c.hyp), CostModel::SORVIK), c.sorvik);
    }
}

// Random sequences over alphabets that exercise the direct masks (small
// codes, delimiters included), the hashed ones (codes of 256 and above) and
// both mixed, at lengths around the word boundaries.
Tokens random_tokens(std::mt19937_64& random, std::size_t length, int alphabet) {
    static const std::uint32_t symbols[] = {'a', 'b', 'c', LT, GT, 0, 255, 256, 0x4E2D, 0x1F600, 0x110001, 0x7FFFFFFF};
    Tokens out(length);
    for (std::uint32_t& t : out) {
        switch (alphabet) {
            case 0: t = symbols[random() % 5]; break;                           // small codes, delimiters
            case 1: t = symbols[7 + random() % 5]; break;                       // codes of 256 and above only
            case 2: t = symbols[random() % 12]; break;                          // both
            default: t = static_cast<std::uint32_t>(random() % 200000); break;  // mostly distinct
        }
    }
    return out;
}

// A copy of `base` with a few random edits, so that distances are small and
// bounds near them matter.
Tokens edited(std::mt19937_64& random, Tokens base, std::size_t edits, int alphabet) {
    for (std::size_t e = 0; e < edits; ++e) {
        const Tokens one = random_tokens(random, 1, alphabet);
        const std::size_t at = base.empty() ? 0 : random() % (base.size() + 1);
        switch (random() % 3) {
            case 0: base.insert(base.begin() + static_cast<std::ptrdiff_t>(at), one[0]); break;
            case 1:
                if (at < base.size()) base.erase(base.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:
                if (at < base.size()) base[at] = one[0];
                break;
        }
    }
    return base;
}

TEST(LevenshteinDistance, RandomPairsMatchThePlainProgramme) {
    std::mt19937_64 random(20261221);
    const std::size_t lengths[] = {0, 1, 2, 5, 31, 63, 64, 65, 100, 127, 128, 129, 200, 300};
    for (int round = 0; round < 1500; ++round) {
        const int alphabet = round % 4;
        const std::size_t m = lengths[random() % 14];
        const Tokens ref = random_tokens(random, m, alphabet);
        const Tokens hyp = round % 2 == 0 ? random_tokens(random, lengths[random() % 14], alphabet)
                                          : edited(random, ref, random() % 40, alphabet);
        for (CostModel model : {CostModel::LEVENSHTEIN, CostModel::SORVIK}) {
            const std::size_t expected = reference_distance(ref, hyp, model);
            SCOPED_TRACE("round " + std::to_string(round) + ", m " + std::to_string(ref.size()) + ", n " +
                         std::to_string(hyp.size()) + ", model " + std::to_string(model == CostModel::SORVIK));
            ASSERT_EQ(distance(ref, hyp, model), expected);
            ASSERT_EQ(distance(hyp, ref, model), expected);
            // The same pair as UTF-16 units, when every token is one.
            const auto units = [](const Tokens& tokens) { return std::u16string(tokens.begin(), tokens.end()); };
            const auto below_surrogates = [](std::uint32_t t) { return t < 0xD800; };
            if (std::all_of(ref.begin(), ref.end(), below_surrogates) &&
                std::all_of(hyp.begin(), hyp.end(), below_surrogates)) {
                const std::u16string r = units(ref);
                const std::u16string h = units(hyp);
                std::size_t short_distance = 0;
                if (short_levenshtein_distance(r.data(), r.size(), h.data(), h.size(), model, NO_MAX_DISTANCE,
                                               short_distance)) {
                    ASSERT_EQ(short_distance, expected);
                } else {
                    // Refused only when both sides keep more than 64 tokens.
                    ASSERT_GT(std::min(ref.size(), hyp.size()), 64u);
                }
            }
            // Bounds around the distance: exact at or above it, bound + 1 below.
            for (std::size_t k : {expected, expected + 1, expected / 2, expected > 0 ? expected - 1 : 0,
                                  static_cast<std::size_t>(random() % (expected + 3))}) {
                ASSERT_EQ(distance(ref, hyp, model, k), expected <= k ? expected : k + 1) << "bound " << k;
            }
        }
    }
}

// Long sequences with few edits: the band is narrow and many blocks are
// dropped at the top and joined at the bottom.
TEST(LevenshteinDistance, LongSequencesWithNarrowBands) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 12; ++round) {
        const int alphabet = round % 4;
        const Tokens ref = random_tokens(random, 1500 + random() % 700, alphabet);
        const Tokens hyp = edited(random, ref, 1 + random() % 120, alphabet);
        for (CostModel model : {CostModel::LEVENSHTEIN, CostModel::SORVIK}) {
            const std::size_t expected = reference_distance(ref, hyp, model);
            ASSERT_EQ(distance(ref, hyp, model), expected);
            for (std::size_t k : {expected, expected - 1, expected + 7, std::size_t{0}, expected / 3}) {
                ASSERT_EQ(distance(ref, hyp, model, k), expected <= k ? expected : k + 1)
                    << "round " << round << " bound " << k;
            }
        }
    }
}

// A shorter side of 65 to 128 tokens all below 256 takes two words of masks:
// both ends of that range and past it, the smallest and largest such tokens,
// and a longer side holding tokens from 256 on (in no such pattern) or
// repeating the pattern's.
TEST(LevenshteinDistance, TwoWordPatternsOfSmallTokens) {
    std::mt19937_64 random(128);
    const std::uint32_t small[] = {0, 1, 'a', 'b', 254, 255};
    const std::uint32_t large[] = {256, 257, 0x4E2D, 0x7FFFFFFF};
    for (std::size_t m : {64u, 65u, 66u, 100u, 127u, 128u, 129u}) {
        for (int round = 0; round < 20; ++round) {
            Tokens pattern(m);
            for (std::uint32_t& t : pattern) t = small[random() % 6];
            Tokens text = pattern;
            for (std::uint32_t& t : text) {
                const std::uint64_t x = random() % 10;
                if (x == 0) t = large[random() % 4];
                if (x == 1) t = small[random() % 6];
            }
            if (round % 2 == 1) text.insert(text.begin() + static_cast<std::ptrdiff_t>(random() % m), large[0]);
            if (round % 4 == 3) text.insert(text.end(), pattern.begin(), pattern.begin() + 40);
            for (CostModel model : {CostModel::LEVENSHTEIN, CostModel::SORVIK}) {
                const std::size_t expected = reference_distance(pattern, text, model);
                SCOPED_TRACE("m " + std::to_string(m) + ", round " + std::to_string(round));
                ASSERT_EQ(distance(pattern, text, model), expected);
                ASSERT_EQ(distance(text, pattern, model), expected);
                ASSERT_EQ(distance(pattern, text, model, expected / 2),
                          expected <= expected / 2 ? expected : expected / 2 + 1);
            }
        }
    }
}

// Each banded pass that levenshtein_distance doubles, on its own: exact when
// the distance is within its bound, above the bound otherwise, for bounds
// from the difference of the lengths up to past the distance, on pairs whose
// band drops blocks at the top, joins them at the bottom and dies early.
TEST(LevenshteinDistance, BandedPassesAgreeWithThePlainProgramme) {
    std::mt19937_64 random(2312);
    for (int round = 0; round < 60; ++round) {
        const int alphabet = round % 4;
        const Tokens base = random_tokens(random, 65 + random() % 600, alphabet);
        const Tokens other = round % 5 == 4 ? random_tokens(random, 65 + random() % 600, alphabet)
                                            : edited(random, base, random() % 150, alphabet);
        const Tokens& pattern = base.size() <= other.size() ? base : other;
        const Tokens& text = base.size() <= other.size() ? other : base;
        const std::size_t m = pattern.size();
        const std::size_t n = text.size();
        const PatternBlocks masks(pattern.data(), m);
        const std::size_t levenshtein = reference_distance(pattern, text, CostModel::LEVENSHTEIN);
        const std::size_t indel = reference_distance(pattern, text, CostModel::SORVIK);
        ASSERT_EQ(levenshtein_full_blocks(masks, m, text.data(), n), levenshtein);
        for (std::size_t k = n - m; k <= m + n; k = k < 8 ? k + 1 : k + k / 3) {
            SCOPED_TRACE("round " + std::to_string(round) + ", m " + std::to_string(m) + ", n " + std::to_string(n) +
                         ", k " + std::to_string(k));
            const std::size_t unit = levenshtein_blocks(masks, m, text.data(), n, k);
            if (levenshtein <= k)
                ASSERT_EQ(unit, levenshtein);
            else
                ASSERT_GT(unit, k);
            const std::size_t sorvik = indel_blocks(masks, m, text.data(), n, k);
            if (indel <= k)
                ASSERT_EQ(sorvik, indel);
            else
                ASSERT_GT(sorvik, k);
        }
    }
}

TEST(LevenshteinDistance, LengthDifferenceAboveTheBoundStopsAtOnce) {
    const Tokens ref = tokens_of("abcdefgh");
    const Tokens hyp = tokens_of("ab");
    EXPECT_EQ(distance(ref, hyp, CostModel::LEVENSHTEIN, 5), 6u);
    EXPECT_EQ(distance(ref, hyp, CostModel::SORVIK, 0), 1u);
    EXPECT_EQ(distance(ref, hyp, CostModel::SORVIK, 6), 6u);
}

// Many pairs in one call: short pairs go four at a time through shared
// lanes, the others one by one; a group of lanes must not leak masks or
// results into the next, whatever the mix and the order.
TEST(LevenshteinDistances, MixedPairsMatchTheSingleDistances) {
    std::mt19937_64 random(99);
    const std::size_t lengths[] = {0, 1, 3, 10, 63, 64, 65, 90};
    for (CostModel model : {CostModel::LEVENSHTEIN, CostModel::SORVIK}) {
        for (std::size_t bound : {NO_MAX_DISTANCE, std::size_t{0}, std::size_t{4}}) {
            std::vector<Tokens> refs;
            std::vector<Tokens> hyps;
            for (int p = 0; p < 203; ++p) {
                const int alphabet = p % 7 == 0 ? 2 : 0;
                refs.push_back(random_tokens(random, lengths[random() % 8], alphabet));
                hyps.push_back(p % 3 == 0 ? edited(random, refs.back(), random() % 5, alphabet)
                                          : random_tokens(random, lengths[random() % 8], alphabet));
            }
            std::vector<TokenPair> pairs;
            for (std::size_t p = 0; p < refs.size(); ++p) {
                pairs.push_back({refs[p].data(), refs[p].size(), hyps[p].data(), hyps[p].size()});
            }
            std::vector<std::size_t> out(pairs.size());
            levenshtein_distances(pairs.data(), pairs.size(), model, bound, out.data());
            for (std::size_t p = 0; p < pairs.size(); ++p) {
                const std::size_t expected = reference_distance(refs[p], hyps[p], model);
                ASSERT_EQ(out[p], expected <= bound ? expected : bound + 1) << "pair " << p;
            }
        }
    }
}

// The lanes compare patterns of up to 16 and up to 32 tokens directly and
// take longer ones through a table, the shorter side as the pattern: every
// length around those limits, either side the shorter, tokens 0 and 255
// among them, mixed in the same groups.
TEST(LevenshteinDistances, LanePatternsAroundTheComparisonBlocks) {
    std::mt19937_64 random(1632);
    const std::uint32_t symbols[] = {'a', 'b', 0, 255, LT};
    const auto random_bytes = [&](std::size_t length) {
        Tokens out(length);
        for (std::uint32_t& t : out) t = symbols[random() % 5];
        return out;
    };
    std::vector<Tokens> refs;
    std::vector<Tokens> hyps;
    for (std::size_t m : {1, 2, 15, 16, 17, 31, 32, 33, 48, 63, 64}) {
        for (std::size_t n : {m, m + 1, std::size_t{64}}) {
            if (n > 64) continue;
            Tokens shorter = random_bytes(m);
            Tokens longer = random() % 2 ? random_bytes(n) : edited(random, shorter, n - m + 2, 0);
            longer.resize(n, 'a');
            refs.push_back(shorter);
            hyps.push_back(longer);
            refs.push_back(longer);
            hyps.push_back(shorter);
        }
    }
    std::vector<TokenPair> pairs;
    for (std::size_t p = 0; p < refs.size(); ++p) {
        pairs.push_back({refs[p].data(), refs[p].size(), hyps[p].data(), hyps[p].size()});
    }
    for (CostModel model : {CostModel::LEVENSHTEIN, CostModel::SORVIK}) {
        std::vector<std::size_t> out(pairs.size());
        levenshtein_distances(pairs.data(), pairs.size(), model, NO_MAX_DISTANCE, out.data());
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            ASSERT_EQ(out[p], reference_distance(refs[p], hyps[p], model))
                << "pair " << p << " lengths " << refs[p].size() << " / " << hyps[p].size();
        }
    }
}

// A long pair refused by the lanes for a token above 255 left that token in
// its lane's text, where a later, shorter pair read past its own end and
// looked it up outside the masks.
TEST(LevenshteinDistances, RefusedPairLeavesNoTokenBeyondTheMasks) {
    const Tokens wide(60, 0x7FFFFFFF);
    const Tokens shorter = tokens_of("xyz");
    const Tokens longer = tokens_of("abcdefgh");
    const std::vector<TokenPair> pairs = {
        {longer.data(), longer.size(), wide.data(), wide.size()},
        // Into the refused pair's lane, with a text shorter than the next lane's.
        {longer.data(), longer.size(), shorter.data(), shorter.size()},
        {shorter.data(), shorter.size(), longer.data(), longer.size()},
        {longer.data(), longer.size(), longer.data(), 7},
        {shorter.data(), 2, longer.data(), longer.size()},
    };
    std::vector<std::size_t> out(pairs.size());
    levenshtein_distances(pairs.data(), pairs.size(), CostModel::LEVENSHTEIN, NO_MAX_DISTANCE, out.data());
    EXPECT_EQ(out, (std::vector<std::size_t>{60, 8, 8, 1, 8}));
}

// Pairs whose shorter side has up to 16 tokens go sixteen at a time through
// 16-bit lanes: every length around their limits (16 rows, 64 positions),
// tokens up to 0xFFFF, which the lanes hold, and 0x10000, which they refuse,
// in groups that fill and leave lanes free, either side the shorter.
TEST(LevenshteinDistances, NarrowLanesAroundTheirLimits) {
    std::mt19937_64 random(1616);
    const std::uint32_t symbols[] = {'a', 'b', 0, 0xFFFF, 0x10000, LT};
    std::vector<Tokens> refs;
    std::vector<Tokens> hyps;
    for (std::size_t m : {1, 2, 9, 15, 16, 17}) {
        for (std::size_t n : {m, m + 1, std::size_t{63}, std::size_t{64}, std::size_t{65}}) {
            for (int wide = 0; wide < 2; ++wide) {
                const auto random_side = [&](std::size_t length) {
                    Tokens out(length);
                    for (std::uint32_t& t : out) t = symbols[random() % (wide ? 6 : 4)];
                    return out;
                };
                Tokens shorter = random_side(m);
                Tokens longer = random() % 2 ? random_side(n) : edited(random, shorter, n - m + 2, 0);
                longer.resize(n, 'a');
                refs.push_back(random() % 2 ? shorter : longer);
                hyps.push_back(refs.back() == shorter ? longer : shorter);
            }
        }
    }
    std::vector<TokenPair> pairs;
    for (std::size_t p = 0; p < refs.size(); ++p) {
        pairs.push_back({refs[p].data(), refs[p].size(), hyps[p].data(), hyps[p].size()});
    }
    for (CostModel model : {CostModel::LEVENSHTEIN, CostModel::SORVIK}) {
        for (std::size_t bound : {NO_MAX_DISTANCE, std::size_t{3}}) {
            std::vector<std::size_t> out(pairs.size());
            levenshtein_distances(pairs.data(), pairs.size(), model, bound, out.data());
            for (std::size_t p = 0; p < pairs.size(); ++p) {
                const std::size_t expected = reference_distance(refs[p], hyps[p], model);
                ASSERT_EQ(out[p], expected <= bound ? expected : bound + 1)
                    << "pair " << p << " lengths " << refs[p].size() << " / " << hyps[p].size();
            }
        }
    }
}

// UTF-16 units in a batch: a surrogate is refused by the 16-bit lanes (it is
// half a code point), so that the caller converts the pair; units up to
// 0xFFFF otherwise compare as themselves, checked or not. Unchecked units
// are read in whole vectors: the strings carry room past their ends, filled
// with a unit that would change the distance if it were compared.
TEST(LevenshteinDistances, NarrowLanesTakeUnitsButNoSurrogate) {
    const std::size_t room = NarrowPairLanes::MAX_TEXT;
    const std::u16string ref = u"\u4E2Dab\uFFFFc" + std::u16string(room, u'c');
    const std::u16string hyp = u"\u4E2Dxb\uFFFF" + std::u16string(room, u'c');
    const std::u16string astral = u"a\U0001F600";
    for (int checked = 0; checked < 2; ++checked) {
        DistanceBatch batch(CostModel::LEVENSHTEIN, NO_MAX_DISTANCE);
        std::size_t plain = 99;
        std::size_t refused = 99;
        ASSERT_TRUE(checked ? batch.add_short(ref.data(), 5, hyp.data(), 4, &plain)
                            : batch.add_code_units(ref.data(), 5, hyp.data(), 4, &plain));
        if (checked) {
            EXPECT_FALSE(batch.add_short(astral.data(), astral.size(), ref.data(), 5, &refused));
        }
        batch.finish();
        EXPECT_EQ(plain, 2u);
        EXPECT_EQ(refused, 99u);
    }
}

// The fuzz case replayed on seeded random bytes, so that its properties hold
// in every ordinary run too.
TEST(LevenshteinDistanceFuzzCase, HoldsOnRandomInputs) {
    std::mt19937 random(404);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes(random() % 400);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() % 256);
        ASSERT_NO_THROW(fuzz::run_levenshtein_distance_case(bytes.data(), bytes.size())) << "round " << round;
    }
}

}  // namespace
}  // namespace sorvik::score
