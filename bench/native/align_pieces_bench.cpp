// Times align_in_pieces, the native side of align, over delimited sentence
// pairs written by write-sentence-inputs.js: `align_pieces_bench FILE BEAM
// [ROUNDS]` runs every pair once per round and prints one JSON line with the
// median and fastest round's time per pair and a checksum of the segment
// ends (equal between builds that give equal results).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "prepare/piecewise_alignment.hpp"

namespace {

using sorvik::prepare::DelimitedText;

// Extraction stops at the first token that is no number, so "3 1 x 5" gives {3, 1}, and a blank
// line gives an empty vector.
std::vector<std::int32_t> numbers_of(const std::string& line) {
    std::vector<std::int32_t> values;
    std::istringstream in(line);
    long value;
    while (in >> value) values.push_back(static_cast<std::int32_t>(value));
    return values;
}

// Each side takes three lines: text, character types, index map. An incomplete group at the end is
// dropped, and a file that cannot be opened gives no sides, which main reports as having no pairs.
std::vector<DelimitedText> read_sides(const char* path) {
    std::ifstream in(path);
    std::vector<DelimitedText> sides;
    std::string text;
    std::string types;
    std::string map;
    while (std::getline(in, text) && std::getline(in, types) && std::getline(in, map)) {
        DelimitedText side;
        // The text line holds code points written as numbers, so no UTF-8 decoding takes place
        // here.
        for (const std::int32_t c : numbers_of(text)) side.text.push_back(static_cast<char32_t>(c));
        side.char_types = numbers_of(types);
        side.index_map = numbers_of(map);
        sides.push_back(std::move(side));
    }
    return sides;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s FILE BEAM [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::vector<DelimitedText> sides = read_sides(argv[1]);
    const auto beam = static_cast<std::int32_t>(std::strtol(argv[2], nullptr, 10));
    const std::size_t rounds = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 9;
    // Sides 2k and 2k + 1 form pair k; an odd last side is left out, so 5 sides give 2 pairs.
    const std::size_t pairs = sides.size() / 2;
    if (pairs == 0) {
        std::fprintf(stderr, "no sentence pairs in %s\n", argv[1]);
        return 2;
    }
    const sorvik::prepare::PieceOptions options;
    std::vector<double> seconds;
    double checksum = 0;
    for (std::size_t round = 0; round < rounds; ++round) {
        // Starting afresh each round keeps the printed sum independent of ROUNDS.
        checksum = 0;
        // Summing the checksum falls inside the timed span, reading the file outside it.
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < pairs; ++k) {
            const auto ends = sorvik::prepare::align_in_pieces(sides[2 * k], sides[2 * k + 1], beam, options);
            for (std::size_t e = 0; e < ends.size(); ++e) {
                // The factor e + 1 makes the order of the ends count: a first end with hyp_idx 2,
                // ref_idx 3 and cost 1 adds 1 * (2 + 21 + 13) = 36, as second end 72.
                checksum +=
                    static_cast<double>(e + 1) * (ends[e].hyp_idx + 7.0 * ends[e].ref_idx + 13.0 * ends[e].cost);
            }
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds.push_back(took.count());
    }
    // Both figures printed below rely on this order: the front is the fastest round, and index
    // size / 2 the median, index 4 of 9.
    std::sort(seconds.begin(), seconds.end());
    // Turns a round's seconds into microseconds per pair: 0.5 s over 1000 pairs is 500.
    const double per_pair = 1e6 / static_cast<double>(pairs);
    std::printf(
        "{\"pairs\":%zu,\"beamSize\":%d,\"microsPerPair\":%.1f,\"fastestMicrosPerPair\":%.1f,\"checksum\":%.0f}\n",
        pairs, beam, seconds[seconds.size() / 2] * per_pair, seconds.front() * per_pair, checksum);
    return 0;
}
