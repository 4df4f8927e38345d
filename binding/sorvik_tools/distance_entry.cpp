// The distance functions of the tools binary: one pair, or many pairs of
// strings passed as one text with the end of each string. Each call
// costs its reading (linear) and the distances (see score/levenshtein_distance.hpp).

#include <napi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "binding/edge/call_guard.hpp"
#include "binding/sorvik_tools/entry_points.hpp"
#include "binding/sorvik_tools/token_codes.hpp"
#include "binding/sorvik_tools/typed_values.hpp"
#include "score/joined_text_distances.hpp"
#include "score/levenshtein_distance.hpp"
#include "score/narrow_pair_lanes.hpp"

namespace sorvik::binding::tools {

using edge::check;
using edge::checked_get;
using edge::RangeFailure;
using edge::TypeFailure;
using matrix::CostModel;

namespace {

// The cost model by number, as the package passes it: 0 Levenshtein, 1 sorvik.
CostModel read_model(napi_env env, napi_value value) {
    const std::int32_t code = checked_get<std::int32_t>(env, napi_get_value_int32, value);
    if (code != 0 && code != 1) {
        throw RangeFailure("cost model must be 0 (levenshtein) or 1 (sorvik)");
    }
    return code == 0 ? CostModel::LEVENSHTEIN : CostModel::SORVIK;
}

// A bound from 0 to INT32_MAX - 1, or a negative number for none.
std::size_t read_max_distance(napi_env env, napi_value value) {
    const double bound = checked_get<double>(env, napi_get_value_double, value);
    if (bound < 0) {
        return score::NO_MAX_DISTANCE;
    }
    if (!(bound < std::numeric_limits<std::int32_t>::max()) || bound != std::floor(bound)) {
        throw RangeFailure("maxDistance must be a whole number below 2147483647");
    }
    return static_cast<std::size_t>(bound);
}

std::int32_t int32_result(std::size_t distance) {
    if (distance > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw RangeFailure("distance does not fit in a 32-bit integer");
    }
    return static_cast<std::int32_t>(distance);
}

// A distance as a JavaScript number.
napi_value distance_value(napi_env env, std::size_t distance) {
    if (distance <= UINT32_MAX) {
        return checked_get<napi_value>(env, napi_create_uint32, static_cast<std::uint32_t>(distance));
    }
    return checked_get<napi_value>(env, napi_create_double, static_cast<double>(distance));
}

// The UTF-16 units of a string argument, and `padding` zero units after them
// (not counted in the size), so that whole vectors may be read past the
// end.
class StringUnits {
public:
    StringUnits(napi_env env, napi_value value, std::size_t padding) {
        check(env, napi_get_value_string_utf16(env, value, nullptr, 0, &size_));
        // Not zeroed first: the host writes the units, the padding is
        // cleared here.
        units_.reset(new char16_t[size_ + padding + 1]);
        check(env, napi_get_value_string_utf16(env, value, units_.get(), size_ + 1, &size_));
        std::fill(units_.get() + size_, units_.get() + size_ + padding + 1, u'\0');
    }

    const char16_t* data() const noexcept { return units_.get(); }
    std::size_t size() const noexcept { return size_; }

private:
    std::unique_ptr<char16_t[]> units_;
    std::size_t size_ = 0;
};

// Any two sides: strings of any length, arrays of strings.
std::size_t general_distance(napi_env env, napi_value ref_value, napi_value hyp_value, CostModel model,
                             std::size_t bound) {
    TokenCodeReader reader;
    TokenCodes ref;
    TokenCodes hyp;
    reader.read(env, ref_value, "ref", ref);
    reader.read(env, hyp_value, "hyp", hyp);
    return score::levenshtein_distance(ref.data(), ref.size(), hyp.data(), hyp.size(), model, bound);
}

}  // namespace

// levenshteinDistance(ref, hyp[, model[, maxDistance]]): ref and hyp each a
// string or an array of strings; returns the distance as a number.
napi_value levenshtein_distance(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    const std::size_t argc = info.Length();
    if (argc < 2) {
        throw TypeFailure("ref and hyp are required");
    }
    const CostModel model = argc >= 3 ? read_model(env, info[2]) : CostModel::LEVENSHTEIN;
    const std::size_t bound = argc >= 4 ? read_max_distance(env, info[3]) : score::NO_MAX_DISTANCE;
    std::size_t distance = 0;
    // Short strings without surrogates: computed on their UTF-16 units
    // as read, with no conversion.
    char16_t ref_units[TokenCodes::INLINE_UNITS];
    char16_t hyp_units[TokenCodes::INLINE_UNITS];
    std::size_t ref_size = 0;
    std::size_t hyp_size = 0;
    if (!(read_short_string(env, info[0], ref_units, TokenCodes::INLINE_UNITS, ref_size) &&
          read_short_string(env, info[1], hyp_units, TokenCodes::INLINE_UNITS, hyp_size) &&
          !has_surrogates(ref_units, ref_size) && !has_surrogates(hyp_units, hyp_size) &&
          score::short_levenshtein_distance(ref_units, ref_size, hyp_units, hyp_size, model, bound, distance))) {
        distance = general_distance(env, info[0], info[1], model, bound);
    }
    return distance_value(env, distance);
}

// levenshteinDistanceOfIds(ids, refCount, hypCount, model, maxDistance): ids
// an Int32Array whose first refCount elements are the ref's token ids and
// the next hypCount the hyp's (non-negative; equal ids, equal tokens);
// returns the distance as a number. The array is read where it is.
napi_value levenshtein_distance_of_ids(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    if (info.Length() < 5) {
        throw TypeFailure("five arguments are required");
    }
    const Int32Elements ids = int32_elements(env, info[0], "ids");
    const std::uint32_t ref_size = checked_get<std::uint32_t>(env, napi_get_value_uint32, info[1]);
    const std::uint32_t hyp_size = checked_get<std::uint32_t>(env, napi_get_value_uint32, info[2]);
    if (static_cast<std::size_t>(ref_size) + hyp_size > ids.size) {
        throw RangeFailure("more ids than the array holds");
    }
    const std::int32_t* ref = ids.data;
    const std::int32_t* hyp = ids.data + ref_size;
    const CostModel model = read_model(env, info[3]);
    const std::size_t bound = read_max_distance(env, info[4]);
    // Nothing below runs JavaScript, so the array stays where it is;
    // ids are non-negative, so their bits are the same as unsigned codes.
    const std::size_t distance =
        score::levenshtein_distance(reinterpret_cast<const std::uint32_t*>(ref), ref_size,
                                    reinterpret_cast<const std::uint32_t*>(hyp), hyp_size, model, bound);
    return distance_value(env, distance);
}

// levenshteinDistances(out, start, end, text, ends, model, maxDistance): for
// each pair p = start + k before end, its ref is text from the previous
// string's end (0 for the first) up to ends[2k], its hyp from there up to
// ends[2k + 1]; its distance goes to out[p]. out and ends are Int32Arrays,
// ends of at least twice end - start elements. Returns undefined.
napi_value levenshtein_distances(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    if (info.Length() < 7) {
        throw TypeFailure("seven arguments are required");
    }
    const Int32Elements out = int32_elements(env, info[0], "out");
    const std::uint32_t start = checked_get<std::uint32_t>(env, napi_get_value_uint32, info[1]);
    const std::uint32_t end = checked_get<std::uint32_t>(env, napi_get_value_uint32, info[2]);
    const StringUnits text(env, info[3], score::NarrowPairLanes::MAX_TEXT);
    const Int32Elements ends = int32_elements(env, info[4], "ends");
    const CostModel model = read_model(env, info[5]);
    const std::size_t bound = read_max_distance(env, info[6]);
    if (start > end || end > out.size || ends.size / 2 < end - start) {
        throw RangeFailure("pair counts do not agree");
    }
    // Nothing below runs JavaScript, so the arrays stay where they are.
    std::vector<std::size_t> distances(end - start);
    score::joined_text_distances(text.data(), text.size(), ends.data, end - start, model, bound, distances.data());
    for (std::size_t p = start; p < end; ++p) {
        out.data[p] = int32_result(distances[p - start]);
    }
    return nullptr;
}

}  // namespace sorvik::binding::tools
