#pragma once

// Delimited texts for the tests of the alignment preparation.

#include <random>
#include <string>
#include <utility>

namespace sorvik::prepare {

// A delimited reference of `words` words over a small vocabulary and a
// hypothesis with, in about one word of `one_in`, a word changed, dropped or
// added (each a third of those).
inline std::pair<std::u32string, std::u32string> errorful_texts(std::mt19937& random, int words, int one_in = 4) {
    const std::u32string vocabulary[] = {U"a", U"ab", U"the", U"cat", U"sat", U"on", U"mat", U"tea", U"bob"};
    std::u32string ref;
    std::u32string hyp;
    for (int k = 0; k < words; ++k) {
        const std::u32string& word = vocabulary[random() % 9];
        ref += U"<" + word + U">";
        switch (random() % (3 * one_in)) {
            case 0: break;
            case 1: hyp += U"<" + vocabulary[random() % 9] + U">"; break;
            case 2: hyp += U"<" + word + U"><" + vocabulary[random() % 9] + U">"; break;
            default: hyp += U"<" + word + U">";
        }
    }
    return {ref, hyp};
}

}  // namespace sorvik::prepare
