#pragma once

// The distances of many pairs of strings given as one text of UTF-16 units
// and the end of each string, as levenshtein_distances gives them: short
// pairs in vector lanes, the others one by one. Linear in the text beside
// the distances themselves.

#include <cstddef>
#include <cstdint>

#include "score/levenshtein_distance.hpp"

namespace sorvik::score {

using matrix::CostModel;

// For each pair k < count, its ref is text from the previous string's end
// (0 for the first) up to ends[2k], its hyp from there up to ends[2k + 1];
// out[k] becomes its distance (max_distance + 1 above the bound). `text`
// holds `size` units and NarrowPairLanes::MAX_TEXT readable units after
// them. Throws std::range_error when the ends are out of order or past the
// text.
void joined_text_distances(const char16_t* text, std::size_t size, const std::int32_t* ends, std::size_t count,
                           CostModel model, std::size_t max_distance, std::size_t* out);

}  // namespace sorvik::score
