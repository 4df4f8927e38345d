#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "beam/beam_search.hpp"
#include "test/native/beam_test_inputs.hpp"

namespace sorvik {

using beam::AlignmentInput;
using beam::beam_search;
using beam::SegmentEnd;
namespace {

using test::InputOptions;
using test::make_input;
using Ends = std::vector<SegmentEnd>;

// The path_id of a step sequence: 'h' 1, 'r' 2, 'd' 3, folded modulo 2^64.
std::uint64_t path_id_of(const std::string& steps) {
    std::uint64_t id = 0;
    for (const char s : steps) id = id * 146527u + (s == 'h' ? 1u : s == 'r' ? 2u : 3u);
    return id;
}

TEST(BeamSearch, BeamSizes) {
    const AlignmentInput empty = make_input("", "");
    const AlignmentInput word = make_input("<a>", "<a>");
    // Both texts empty: the start path finishes with no segment ends.
    EXPECT_EQ(beam_search(empty, 100), Ends{});
    EXPECT_EQ(beam_search(word, 100), (Ends{{2, 2, 0}}));
    EXPECT_EQ(beam_search(word, 1), (Ends{{2, 2, 0}}));
    // Size 0 empties the beam after the first iteration.
    EXPECT_EQ(beam_search(word, 0), Ends{});
    EXPECT_EQ(beam_search(empty, 0), Ends{});
    for (const AlignmentInput* in : {&empty, &word}) {
        EXPECT_THROW(beam_search(*in, -1), std::invalid_argument);
        try {
            beam_search(*in, -7);
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("must not be negative"), std::string::npos) << e.what();
        }
    }
}

TEST(BeamSearch, BeamOfOneFollowsTheLocallyCheapestPath) {
    // ref "<ab>", hyp "<b>". The best walk deletes a (2) and matches the
    // rest: one segment of cost 2. With one path kept: "<" matches (0); then
    // a/b (2, normalized 4/5) beats inserting b or deleting a (4/4 each);
    // then b/">" is refused, and inserting ">" (pending 3, 6/6) beats deleting
    // b (8/6); then b and ">" must be deleted: 2 + 1, one segment of 6.
    const AlignmentInput in = make_input("<ab>", "<b>");
    EXPECT_EQ(beam_search(in, 100), (Ends{{2, 3, 2}}));
    EXPECT_EQ(beam_search(in, 1), (Ends{{2, 3, 6}}));
}

TEST(BeamSearch, SameIdentityAndCostKeepsTheChildMetFirst) {
    // ref "<a>", hyp "<a><a>". Matching the first word and inserting the
    // second (ddd hhh) and inserting the first and matching the second
    // (hhh ddd) both reach (5, 2), closed there, at cost 4 in the same
    // iteration: one identity. The parent of the first is cheaper per
    // character (3/9 against 4/8), so it ranks first and its child is met
    // first. The second has the smaller path_id, which must not matter here.
    ASSERT_LT(path_id_of("hhhddd"), path_id_of("dddhhh"));
    EXPECT_EQ(beam_search(make_input("<a>", "<a><a>"), 100), (Ends{{2, 2, 0}, {5, 2, 4}}));
}

TEST(BeamSearch, FinishedPathsTieOnUnsignedPathId) {
    // ref "b", hyp "<ba>". Two finished walks cost 8: hdhh ("<" inserted,
    // b matched, a and ">" inserted: one open segment of 4 over both texts,
    // weighted twice) with no segment end, and hhhhr (the hypothesis word
    // inserted and closed for 6, then b deleted for 2) with the end
    // (3, -1, 6). The five-step id wraps past 2^63: as signed it would be the
    // smaller; as unsigned the four-step id is, so no end is returned.
    const std::uint64_t short_id = path_id_of("hdhh");
    const std::uint64_t long_id = path_id_of("hhhhr");
    ASSERT_LT(short_id, long_id);
    ASSERT_LT(static_cast<std::int64_t>(long_id), static_cast<std::int64_t>(short_id));
    EXPECT_EQ(beam_search(make_input("b", "<ba>"), 100), Ends{});
}

TEST(BeamSearch, CommitsToALeadingUnambiguousMatch) {
    // ref "<a>", hyp "<a><a>" as above, but now the second walk is cheaper:
    // only the positions it steps from onto typed characters are backtrace
    // nodes, so the first walk's inserted a costs 3 instead of 2 there.
    InputOptions o;
    o.every_position_backtrace_node = false;
    o.backtrace_nodes = {{-1, -1}, {0, -1}, {2, -1}, {3, 0}, {4, 1}, {0, 0}, {1, 1}};
    const Ends cheaper_second = {{2, -1, 4}, {5, 2, 0}};
    EXPECT_EQ(beam_search(make_input("<a>", "<a><a>", o), 100), cheaper_second);
    // A zero-cost close at (2, 2) leads its iteration (cost 0): with (2, 2)
    // an unambiguous match the search keeps only that path and ends with it.
    o.unambiguous_matches = {{2, 2}};
    EXPECT_EQ(beam_search(make_input("<a>", "<a><a>", o), 100), (Ends{{2, 2, 0}, {5, 2, 5}}));
    // Listed where no zero-cost close happens: no effect.
    o.unambiguous_matches = {{5, 5}, {2, 1}};
    EXPECT_EQ(beam_search(make_input("<a>", "<a><a>", o), 100), cheaper_second);
}

TEST(BeamSearch, AFinishedPathCutFromItsIterationNeverFinishes) {
    // ref "<a><a>", hyp "<a><b>", and (3, 2) the only backtrace node, so
    // inserting b from there costs 2 and every other typed step one more.
    // With two paths kept, the first words match and, in the sixth
    // iteration, the diagonal path finishes at (5, 5) with a/b substituted
    // for 3 (cost 6, 6/13 per character). But two paths that inserted "<b"
    // rank before it at 4/10, so it is cut and never counted as finished.
    // Their descendants reach the end only by deleting "<a>" to (5, 5),
    // closed there for 9: the identity of the cut path, admitted at 6, so
    // that child is dropped. Nothing finishes.
    InputOptions o;
    o.every_position_backtrace_node = false;
    o.backtrace_nodes = {{3, 2}};
    const AlignmentInput in = make_input("<a><a>", "<a><b>", o);
    EXPECT_EQ(beam_search(in, 2), Ends{});
    // With a third path kept the diagonal one survives and wins.
    EXPECT_EQ(beam_search(in, 3), (Ends{{2, 2, 0}, {5, 5, 3}}));
}

TEST(BeamSearch, NoFinishedPathGivesAnEmptyList) {
    InputOptions o;
    o.unmapped = U"<>a";
    // The only reference word has no mapped position: its ">" never closes.
    EXPECT_EQ(beam_search(make_input("<a>", "<a>", o), 100), Ends{});
}

TEST(BeamSearch, RefusesCharTypesShorterThanTheText) {
    AlignmentInput in = make_input("<a>", "<a>");
    in.hyp_char_types.pop_back();
    EXPECT_THROW(beam_search(in, 10), std::runtime_error);
}

}  // namespace
}  // namespace sorvik

namespace sorvik {
namespace {

// A reference of `words` random words and a hypothesis with substituted
// letters and dropped and extra words; an unambiguous match at the end of
// every `commit_every`-th word that is kept unchanged (0: none).
AlignmentInput document(int words, int commit_every, unsigned seed) {
    std::uint32_t state = seed;
    auto next = [&state](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    std::string ref;
    std::string hyp;
    test::InputOptions o;
    int unchanged = 0;
    for (int w = 0; w < words; ++w) {
        std::string word;
        for (std::uint32_t n = 2 + next(5); n > 0; --n) word += static_cast<char>('a' + next(6));
        ref += "<" + word + ">";
        const std::uint32_t roll = next(100);
        if (roll < 5) continue;
        if (roll < 10) hyp += "<ba>";
        bool changed = false;
        for (char& c : word) {
            if (next(100) < 8) {
                c = static_cast<char>('a' + next(6));
                changed = true;
            }
        }
        hyp += "<" + word + ">";
        if (commit_every > 0 && !changed && ++unchanged % commit_every == 0) {
            o.unambiguous_matches.emplace_back(static_cast<int>(hyp.size()) - 1, static_cast<int>(ref.size()) - 1);
        }
    }
    o.second_type = U"ae";
    return test::make_input(ref, hyp, o);
}

TEST(BeamSearch, ForgettingUnreachableCostsChangesNoResult) {
    for (const int commit_every : {0, 7}) {
        const AlignmentInput in = document(150, commit_every, 42u + static_cast<unsigned>(commit_every));
        for (const std::int32_t beam_size : {3, 20}) {
            const Ends remembered = beam_search(in, beam_size, SIZE_MAX);
            ASSERT_GT(remembered.size(), 100u);
            EXPECT_EQ(beam_search(in, beam_size, 1), remembered) << commit_every << ", " << beam_size;
            EXPECT_EQ(beam_search(in, beam_size, 64), remembered) << commit_every << ", " << beam_size;
            EXPECT_EQ(beam_search(in, beam_size), remembered) << commit_every << ", " << beam_size;
        }
    }
}

// Each search on a thread of its own, where no earlier search left tables.
Ends search_on_new_thread(const AlignmentInput& in, std::int32_t beam_size) {
    Ends ends;
    std::thread([&] { ends = beam_search(in, beam_size); }).join();
    return ends;
}

TEST(BeamSearch, SearchesInARowGiveWhatEachGivesAlone) {
    // One thread runs them in this order, so each starts with the tables
    // the one before left: of other sizes, of another input, grown past
    // what is kept (the long document), after many commits or none.
    const AlignmentInput sentence = document(12, 3, 7u);
    const AlignmentInput uncommitted = document(40, 0, 8u);
    const AlignmentInput long_document = document(700, 0, 9u);
    const AlignmentInput tiny = make_input("<ab>", "<b>");
    struct Search {
        const AlignmentInput* input;
        std::int32_t beam_size;
    };
    const Search searches[] = {{&sentence, 10},  {&uncommitted, 200},  {&tiny, 5},
                               {&sentence, 200}, {&long_document, 40}, {&uncommitted, 10},
                               {&sentence, 40},  {&tiny, 1},           {&uncommitted, 200}};
    std::vector<Ends> in_a_row;
    std::thread([&] {
        for (const Search& s : searches) in_a_row.push_back(beam_search(*s.input, s.beam_size));
    }).join();
    ASSERT_EQ(in_a_row.size(), std::size(searches));
    for (std::size_t k = 0; k < in_a_row.size(); ++k) {
        EXPECT_FALSE(in_a_row[k].empty()) << k;
        EXPECT_EQ(in_a_row[k], search_on_new_thread(*searches[k].input, searches[k].beam_size)) << k;
    }
}

}  // namespace
}  // namespace sorvik
