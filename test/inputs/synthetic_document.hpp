/*
 * Generates a reference of random words in angle brackets and a hypothesis copied from it with
 * some words dropped, some inserted and some letters redrawn. While copying, it records which
 * reference position each hypothesis character belongs to, and that record later yields a narrow
 * band of backtrace nodes. Types and index maps come from a scan of the finished texts. All
 * randomness comes from one seeded generator, so adding, removing or reordering a draw changes
 * everything after it.
 */
#pragma once

// The synthetic document of the beam-search benchmarks and memory check as
// an AlignmentInput, built exactly as makeDocument of
// test/inputs/beam-search-inputs.js builds its JavaScript object (the same
// generator, the same draws in the same order); time and memory linear in
// its length.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "beam/alignment_input.hpp"

namespace sorvik::testing {

using beam::AlignmentInput;
using beam::make_pair_key;
using beam::mapped_prefix_counts;

// mulberry32, giving the same numbers in [0, 1) as the JavaScript one.
class Mulberry32 {
public:
    explicit Mulberry32(std::uint32_t seed) : state_(seed) {}
    double operator()() {
        state_ += 0x6d2b79f5u;
        // The mixing relies on unsigned 32-bit arithmetic wrapping around; a wider type would give
        // other numbers.
        std::uint32_t x = state_;
        x = (x ^ (x >> 15)) * (x | 1u);
        x ^= x + (x ^ (x >> 7)) * (x | 61u);
        return static_cast<double>(x ^ (x >> 14)) / 4294967296.0;
    }

private:
    std::uint32_t state_;
};

inline AlignmentInput synthetic_document(std::size_t length, std::uint32_t seed) {
    Mulberry32 random(seed);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    auto letter = [&] { return letters[static_cast<std::size_t>(std::floor(random() * 26))]; };
    auto word = [&] {
        std::string w;
        // The length is drawn once, before the letters, and ranges from 2 to 7.
        for (int n = 2 + static_cast<int>(std::floor(random() * 6)); n > 0; n--) w += letter();
        return w;
    };
    std::u32string ref;
    std::u32string hyp;
    std::vector<std::int32_t> correspondence;  // per hypothesis position
    AlignmentInput in;
    int unchanged_words = 0;
    // Whole words are appended, so the reference can end up to 8 characters past the requested
    // length.
    while (ref.size() < length) {
        const std::string w = "<" + word() + ">";
        const auto start = static_cast<std::int32_t>(ref.size());
        ref.append(w.begin(), w.end());
        const double roll = random();
        // One roll decides both edits, so a word is never both deleted and preceded by an
        // insertion.
        if (roll < 0.04) continue;  // deleted word
        if (roll < 0.08) {
            for (const char c : "<" + word() + ">") {
                hyp.push_back(static_cast<char32_t>(c));
                // Inserted characters all point at the reference character just before the current
                // word, or at -1 before the first word.
                correspondence.push_back(start - 1);
            }
        }
        bool changed = false;
        for (std::size_t i = 0; i < w.size(); ++i) {
            char c = w[i];
            // Marks are tested first and so use up no draw. A redrawn letter may come out the
            // same, yet the word still counts as changed.
            if (c != '<' && c != '>' && random() < 0.05) {
                c = letter();
                changed = true;
            }
            hyp.push_back(static_cast<char32_t>(c));
            correspondence.push_back(start + static_cast<std::int32_t>(i));
        }
        // Only unchanged words advance the counter; each 40th gives the pair of its closing marks.
        if (!changed && ++unchanged_words % 40 == 0) {
            in.unambiguous_matches.insert(
                make_pair_key(static_cast<std::int32_t>(hyp.size()) - 1, static_cast<std::int32_t>(ref.size()) - 1));
        }
    }
    auto type = [](char32_t c) {
        return c == U'<' || c == U'>' ? 0 : std::u32string(U"aeiou").find(c) != std::u32string::npos ? 2 : 1;
    };
    auto fill = [&](const std::u32string& text, std::vector<std::int32_t>& types, std::vector<std::int32_t>& map) {
        std::int32_t next = 0;
        for (const char32_t c : text) {
            types.push_back(type(c));
            // Marks map to -1 and letters are numbered without gaps, so "<ab>" gives -1, 0, 1, -1.
            map.push_back(c == U'<' || c == U'>' ? -1 : next++);
        }
    };
    fill(ref, in.ref_char_types, in.ref_index_map);
    fill(hyp, in.hyp_char_types, in.hyp_index_map);
    const auto ref_length = static_cast<std::int32_t>(ref.size());
    in.backtrace_node_set.reserve(5 * (hyp.size() + 1));
    in.backtrace_node_set.insert(make_pair_key(-1, -1));
    // Each hypothesis position, and -1 for the start, gets up to five reference positions, clipped
    // to the text: row -1 keeps only -1, 0 and 1 when the reference is long enough.
    for (std::int32_t h = -1; h < static_cast<std::int32_t>(hyp.size()); ++h) {
        const std::int32_t r = h < 0 ? -1 : correspondence[static_cast<std::size_t>(h)];
        for (std::int32_t d = -2; d <= 2; ++d) {
            if (r + d >= -1 && r + d < ref_length) in.backtrace_node_set.insert(make_pair_key(h, r + d));
        }
    }
    in.ref = std::move(ref);
    in.hyp = std::move(hyp);
    in.ref_max_idx = static_cast<std::int32_t>(in.ref.size()) - 1;
    in.hyp_max_idx = static_cast<std::int32_t>(in.hyp.size()) - 1;
    in.ref_mapped_prefix = mapped_prefix_counts(in.ref_index_map);
    in.hyp_mapped_prefix = mapped_prefix_counts(in.hyp_index_map);
    return in;
}

}  // namespace sorvik::testing
