// Entry point alignDelimited(input, beamSize, pieces): the beam search over
// two delimited texts of any length, prepared in pieces in native code; the
// rows come back as one Float64Array of (hypothesis index, reference index,
// cost) triples. `pieces`, optional: { windowLength, anchorRun, leadIn, context, narrowFirst,
// junctionReach }, for measurements (see
// prepare/alignment_pieces.hpp).

#include <napi.h>

#include <algorithm>
#include <string>

#include "binding/edge/call_guard.hpp"
#include "binding/sorvik_tools/entry_points.hpp"
#include "binding/sorvik_tools/typed_values.hpp"
#include "prepare/piecewise_alignment.hpp"

namespace sorvik::binding::tools {

using beam::SegmentEnd;
using edge::RangeFailure;
using edge::TypeFailure;

namespace {

// Turns one call's arguments into native values, runs the search on them and flattens its result
// for JavaScript. Both sides are copied out of the input object into vectors and strings of their
// own, so the search holds no pointer into JavaScript memory. The sides, the beam size and the
// piece options are all read before the search starts, so a bad argument fails before that work is
// done.
prepare::DelimitedText delimited_side(const Napi::Object& input, const char* text, const char* types, const char* map) {
    prepare::DelimitedText side;
    side.text = code_points(input.Get(text), text);
    const Int32Elements char_types = int32_elements(input.Env(), input.Get(types), types);
    // Copied before the next Get: that may run a getter, and JavaScript could detach the buffer
    // this view points into.
    side.char_types.assign(char_types.begin(), char_types.end());
    const Int32Elements index_map = int32_elements(input.Env(), input.Get(map), map);
    side.index_map.assign(index_map.begin(), index_map.end());
    return side;
}

// A number of another type is a TypeFailure, a number out of range or with a
// fraction a RangeFailure, as the package's own argument checks judge them.
std::int32_t whole_number(const Napi::Value& value, const char* name, std::int32_t least) {
    const std::string message =
        std::string(name) + " must be a whole number from " + std::to_string(least) + " to 2147483647";
    if (!value.IsNumber()) throw TypeFailure(message);
    const double number = value.As<Napi::Number>().DoubleValue();
    // Written as a negated test so that NaN, for which every comparison is false, is refused. The
    // range comes first because casting a double outside the int64 range is undefined. 2.5 casts
    // to 2, differs from itself and fails.
    if (!(number >= least && number <= 2147483647.0 &&
          number == static_cast<double>(static_cast<std::int64_t>(number)))) {
        throw RangeFailure(message);
    }
    return static_cast<std::int32_t>(number);
}

prepare::PieceOptions piece_options(const Napi::Value& value) {
    prepare::PieceOptions options;
    // An omitted third argument also reads as undefined and leaves the defaults; null is not
    // undefined and fails the object test below.
    if (value.IsUndefined()) return options;
    if (!value.IsObject()) throw TypeFailure("pieces must be an object");
    const Napi::Object object = value.As<Napi::Object>();
    const Napi::Value window = object.Get("windowLength");
    if (!window.IsUndefined()) {
        options.window_length = static_cast<std::size_t>(whole_number(window, "pieces.windowLength", 16));
    }
    const Napi::Value lead_in = object.Get("leadIn");
    if (!lead_in.IsUndefined()) {
        options.anchor_lead_in = static_cast<std::size_t>(whole_number(lead_in, "pieces.leadIn", 1));
    }
    const Napi::Value run = object.Get("anchorRun");
    if (!run.IsUndefined()) options.anchor_run = static_cast<std::size_t>(whole_number(run, "pieces.anchorRun", 1));
    const Napi::Value context = object.Get("context");
    if (!context.IsUndefined()) {
        options.anchor_context = static_cast<std::size_t>(whole_number(context, "pieces.context", 1));
    }
    // Applied after both values are read, and to defaults too: a run shorter than the context plus
    // two is raised without an error. With anchorRun 4 and context 5 the run becomes 7.
    options.anchor_run = std::max(options.anchor_run, options.anchor_context + 2);
    const Napi::Value reach = object.Get("junctionReach");
    if (!reach.IsUndefined()) {
        // Zero is accepted here, while the other numeric options start at 1 or 16.
        options.junction_reach = static_cast<std::size_t>(whole_number(reach, "pieces.junctionReach", 0));
    }
    const Napi::Value narrow_first = object.Get("narrowFirst");
    if (!narrow_first.IsUndefined()) {
        // Not coerced: 1 or "true" is a TypeFailure.
        if (!narrow_first.IsBoolean()) throw TypeFailure("pieces.narrowFirst must be a boolean");
        options.narrow_first = narrow_first.As<Napi::Boolean>().Value();
    }
    return options;
}

}  // namespace

napi_value align_delimited(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    if (!info[0].IsObject()) {
        throw TypeFailure("input must be an object");
    }
    const Napi::Object input = info[0].As<Napi::Object>();
    const prepare::DelimitedText ref = delimited_side(input, "ref", "refCharTypes", "refIndexMap");
    const prepare::DelimitedText hyp = delimited_side(input, "hyp", "hypCharTypes", "hypIndexMap");
    // Has no default: a missing beamSize reads as undefined and is a TypeFailure.
    const std::int32_t beam_size = whole_number(info[1], "beamSize", 1);
    const prepare::PieceOptions options = piece_options(info[2]);
    const std::vector<SegmentEnd> ends = prepare::align_in_pieces(ref, hyp, beam_size, options);
    Napi::Float64Array rows = Napi::Float64Array::New(env, ends.size() * 3);
    for (std::size_t k = 0; k < ends.size(); ++k) {
        // Row k starts at element 3k, so k = 2 fills elements 6 to 8; no ends give an empty array.
        rows[3 * k] = ends[k].hyp_idx;
        rows[3 * k + 1] = ends[k].ref_idx;
        rows[3 * k + 2] = ends[k].cost;
    }
    return rows;
}

}  // namespace sorvik::binding::tools
