// Replays every committed fuzz input (test/fuzz/corpus/<target>/, the seeds
// and the cases the fuzzers found) through its fuzz case, so that each stays
// a regression case of the ordinary test run. Linear in the corpus size.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test/fuzz/beam_search_case.hpp"
#include "test/fuzz/distance_matrix_case.hpp"
#include "test/fuzz/optimal_cells_case.hpp"
#include "test/fuzz/split_code_points_case.hpp"
#include "test/fuzz/utf8_to_code_points_case.hpp"

namespace sorvik::fuzz {
namespace {

using Runner = void (*)(const std::uint8_t*, std::size_t);

// Runs every file of the target's corpus folder and returns how many there
// were; a failing case names its file.
std::size_t replay(const std::string& target, Runner run) {
    const std::filesystem::path folder = std::filesystem::path(SORVIK_FUZZ_CORPUS_DIR) / target;
    std::size_t replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NO_THROW(run(bytes.data(), bytes.size())) << entry.path();
        ++replayed;
    }
    return replayed;
}

TEST(FuzzCorpus, EveryCommittedInputPassesItsCase) {
    const struct {
        const char* target;
        Runner run;
    } targets[] = {
        {"fuzz_distance_matrix", run_distance_matrix_case},
        {"fuzz_split_code_points", run_split_code_points_case},
        {"fuzz_utf8_to_code_points", run_utf8_to_code_points_case},
        {"fuzz_beam_search", [](const std::uint8_t* data, std::size_t size) { run_beam_search_case(data, size); }},
        {"fuzz_optimal_cells", run_optimal_cells_case},
    };
    for (const auto& t : targets) {
        EXPECT_GT(replay(t.target, t.run), 0u) << "no corpus for " << t.target;
    }
}

}  // namespace
}  // namespace sorvik::fuzz
