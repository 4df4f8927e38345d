#pragma once

// Random small inputs for the tests of the walk programmes: delimited texts
// of a few short words, and options that make every rule of the search's
// steps decide some walks.

#include <random>
#include <string>

#include "test/native/beam_test_inputs.hpp"

namespace sorvik::test {

// `words` words of one to three letters drawn from `letters`, each between
// "<" and ">".
inline std::string random_delimited(std::mt19937& random, int words, const std::string& letters) {
    std::string text;
    for (int w = 0; w < words; ++w) {
        text += '<';
        for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n; ++k) text += letters[random() % letters.size()];
        text += '>';
    }
    return text;
}

// Typed and untyped letters, mapped and unmapped ones, and backtrace nodes
// on a random part of the cells, so that every rule of the steps (refusals
// at ">", closes at "<" and at a hypothesis ">", the surcharge off the
// nodes) decides some walks over texts of "abxy".
inline InputOptions random_step_options(std::mt19937& random, int ref_size, int hyp_size) {
    InputOptions options;
    options.every_position_backtrace_node = false;
    for (int h = -1; h < hyp_size; ++h) {
        for (int r = -1; r < ref_size; ++r) {
            if (random() % 3 != 0) options.backtrace_nodes.emplace_back(h, r);
        }
    }
    if (random() % 2 == 0) options.untyped = U"<>x";
    if (random() % 3 == 0) options.unmapped = U"<>y";
    options.second_type = U"b";
    return options;
}

}  // namespace sorvik::test
