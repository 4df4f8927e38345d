// The alignment functions of the WebAssembly build: the optimal cells and
// word-aligned nodes of two delimited texts, and the beam search over them in
// pieces (prepare/piecewise_alignment.hpp). Texts arrive as code points,
// character types and index maps as 32-bit integers; results are flat
// arrays of (hypothesis index, reference index) pairs or (hypothesis index,
// reference index, cost) triples.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "prepare/optimal_cells.hpp"
#include "prepare/piecewise_alignment.hpp"
#include "prepare/word_aligned_nodes.hpp"
#include "wasm/buffers.hpp"
#include "wasm/failure.hpp"

namespace sorvik::wasm {

namespace {

std::u32string text_of(const std::uint32_t* codes, std::size_t size) { return std::u32string(codes, codes + size); }

prepare::DelimitedText delimited_of(const std::uint32_t* codes, std::size_t size, const std::int32_t* types,
                                    std::size_t type_count, const std::int32_t* map, std::size_t map_count) {
    prepare::DelimitedText side;
    side.text = text_of(codes, size);
    side.char_types.assign(types, types + type_count);
    side.index_map.assign(map, map + map_count);
    return side;
}

}  // namespace

}  // namespace sorvik::wasm

// Result part 0: the backtrace nodes, 1: the unambiguous matches (32-bit
// integers), 2: the total cost (one 32-bit integer).
SORVIK_WEB_EXPORT("sorvik_find_optimal_cells")
int sorvik_find_optimal_cells(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp,
                              std::size_t hyp_size) {
    using namespace sorvik;
    return wasm::guarded_call([&] {
        const prepare::OptimalCells cells =
            prepare::find_optimal_cells(wasm::text_of(ref, ref_size), wasm::text_of(hyp, hyp_size));
        wasm::set_result(0, cells.backtrace_nodes);
        wasm::set_result(1, cells.unambiguous_matches);
        wasm::set_result(2, &cells.total_cost, sizeof cells.total_cost);
    });
}

// Result part 0: the nodes (32-bit integers).
SORVIK_WEB_EXPORT("sorvik_find_word_aligned_nodes")
int sorvik_find_word_aligned_nodes(const std::uint32_t* ref, std::size_t ref_size, const std::uint32_t* hyp,
                                   std::size_t hyp_size) {
    using namespace sorvik;
    return wasm::guarded_call([&] {
        wasm::set_result(0,
                         prepare::find_word_aligned_nodes(wasm::text_of(ref, ref_size), wasm::text_of(hyp, hyp_size)));
    });
}

// The beam search over two delimited texts; a piece option of 0 keeps the
// default of prepare::PieceOptions (window_length, anchor_lead_in,
// anchor_run, anchor_context); narrow_first is 0 or 1; a negative
// junction_reach keeps its default (0 searches no cut's stretch again).
// Result part 0: the rows as doubles.
SORVIK_WEB_EXPORT("sorvik_align_delimited")
int sorvik_align_delimited(const std::uint32_t* ref, std::size_t ref_size, const std::int32_t* ref_types,
                           std::size_t ref_type_count, const std::int32_t* ref_map, std::size_t ref_map_count,
                           const std::uint32_t* hyp, std::size_t hyp_size, const std::int32_t* hyp_types,
                           std::size_t hyp_type_count, const std::int32_t* hyp_map, std::size_t hyp_map_count,
                           std::int32_t beam_size, std::int32_t window_length, std::int32_t lead_in,
                           std::int32_t anchor_run, std::int32_t context, std::int32_t narrow_first,
                           std::int32_t junction_reach) {
    using namespace sorvik;
    return wasm::guarded_call([&] {
        const prepare::DelimitedText r =
            wasm::delimited_of(ref, ref_size, ref_types, ref_type_count, ref_map, ref_map_count);
        const prepare::DelimitedText h =
            wasm::delimited_of(hyp, hyp_size, hyp_types, hyp_type_count, hyp_map, hyp_map_count);
        prepare::PieceOptions options;
        if (window_length > 0) options.window_length = static_cast<std::size_t>(window_length);
        if (lead_in > 0) options.anchor_lead_in = static_cast<std::size_t>(lead_in);
        if (anchor_run > 0) options.anchor_run = static_cast<std::size_t>(anchor_run);
        if (context > 0) options.anchor_context = static_cast<std::size_t>(context);
        options.anchor_run = std::max(options.anchor_run, options.anchor_context + 2);
        options.narrow_first = narrow_first != 0;
        if (junction_reach >= 0) options.junction_reach = static_cast<std::size_t>(junction_reach);
        const std::vector<beam::SegmentEnd> ends = prepare::align_in_pieces(r, h, beam_size, options);
        std::vector<double> rows(ends.size() * 3);
        for (std::size_t k = 0; k < ends.size(); ++k) {
            rows[3 * k] = ends[k].hyp_idx;
            rows[3 * k + 1] = ends[k].ref_idx;
            rows[3 * k + 2] = ends[k].cost;
        }
        wasm::set_result(0, rows);
    });
}
