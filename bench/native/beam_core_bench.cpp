// Times the beam-search core alone on the benchmark's synthetic document:
// `beam_core_bench SIZE BEAM` prints one JSON line with the median time of
// several searches (and the fastest, which a busy machine disturbs least), the
// time per child and per reference character, and the process's peak
// resident memory (a case per process, so that it is that
// case's own).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "beam/beam_search.hpp"
#include "test/inputs/synthetic_document.hpp"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s SIZE BEAM [FORGET_AFTER [REPETITIONS]]\n", argv[0]);
        return 2;
    }
    const auto size = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
    const auto beam = static_cast<std::int32_t>(std::strtol(argv[2], nullptr, 10));
    const std::size_t forget_after = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 4096;
    const sorvik::beam::AlignmentInput input =
        sorvik::testing::synthetic_document(size, static_cast<std::uint32_t>(size));
    const double budget = 2.0;  // seconds of timed searches, at least 3
    std::vector<double> seconds;
    sorvik::beam::BeamSearchCounts counts;
    std::size_t rows = 0;
    double spent = 0;
    // A fixed number of searches when asked for (for instruction counts).
    const std::size_t repetitions = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 0;
    // Otherwise three searches, or more within the budget, or one if it
    // alone takes longer.
    while (repetitions > 0 ? seconds.size() < repetitions
                           : seconds.empty() || (spent < budget && seconds.size() < 101) ||
                                 (seconds.size() < 3 && spent < 3 * budget)) {
        counts = {};
        const auto start = std::chrono::steady_clock::now();
        rows = sorvik::beam::beam_search(input, beam, forget_after, counts).size();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds.push_back(took.count());
        spent += took.count();
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double fastest = seconds.front();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "{\"size\":%zu,\"beamSize\":%d,\"refLength\":%zu,\"rows\":%zu,\"iterations\":%llu,\"children\":%llu,"
        "\"seconds\":%.6f,\"fastestSeconds\":%.6f,\"nsPerChild\":%.2f,\"fastestNsPerChild\":%.2f,"
        "\"microsPerChar\":%.3f,\"peakRssMb\":%.1f}\n",
        size, beam, input.ref.size(), rows, static_cast<unsigned long long>(counts.iterations),
        static_cast<unsigned long long>(counts.children), median, fastest,
        median * 1e9 / static_cast<double>(counts.children), fastest * 1e9 / static_cast<double>(counts.children),
        median * 1e6 / static_cast<double>(input.ref.size()), static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
