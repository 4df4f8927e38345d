// Argument conversions (from_js.hpp).
#include "binding/sorvik_native/from_js.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "beam/utf8_to_code_points.hpp"
#include "binding/sorvik_native/embedded_scripts.hpp"
#include "binding/sorvik_native/js_values.hpp"
#include "matrix/utf16_token_ids.hpp"

namespace sorvik::binding::native {

using beam::AlignmentInput;
using beam::check_alignment_lengths;
using beam::make_pair_key;
using beam::mapped_prefix_counts;
using beam::PairKeySet;
using beam::utf8_to_code_points;
using edge::check;
using matrix::FIRST_INTERNED_ID;
using matrix::LAST_INTERNED_ID;
using matrix::TokenIds;
using matrix::TokenInterner;
using matrix::Utf16TokenInterner;

// The token reader's own ids must be those native code gives.
static_assert(TOKEN_FIRST_INTERNED_ID == static_cast<std::int32_t>(FIRST_INTERNED_ID));
static_assert(TOKEN_LAST_INTERNED_ID == static_cast<std::int32_t>(LAST_INTERNED_ID));
static_assert(TOKEN_LESS_THAN_ID == '<' && TOKEN_GREATER_THAN_ID == '>');

namespace {

// Room for the UTF-8 text of most strings, so that one read usually suffices.
constexpr std::size_t FIRST_READ_BYTES = 512;

// Appends the code point ids of the string `value`. The text is read into a
// buffer on the stack first: the host writes only whole characters (at most
// four bytes each) and keeps a byte for the terminator, so a text that ends
// more than four bytes before the end of the buffer is complete; otherwise
// its length is asked and it is read again into a buffer of that size.
void append_string_ids(napi_env env, napi_value value, std::vector<std::int32_t>& ids) {
    char first[FIRST_READ_BYTES];
    std::size_t copied = 0;
    check(env, napi_get_value_string_utf8(env, value, first, sizeof(first), &copied));
    if (copied + 4 < sizeof(first)) {
        ids.reserve(copied);
        TokenInterner::append_code_points(std::string_view(first, copied), ids);
        return;
    }
    const std::string text = utf8_text(env, value);
    ids.reserve(text.size());
    TokenInterner::append_code_points(text, ids);
}

enum class ArgumentKind { STRING, ARRAY, INVALID };

ArgumentKind kind_of(napi_env env, napi_value value) {
    napi_valuetype type = napi_undefined;
    check(env, napi_typeof(env, value, &type));
    if (type == napi_string) {
        return ArgumentKind::STRING;
    }
    bool is_array = false;
    check(env, napi_is_array(env, value, &is_array));
    return is_array ? ArgumentKind::ARRAY : ArgumentKind::INVALID;
}

// Throws the host's failure for a value that is no array, exactly as reading
// its length fails.
[[noreturn]] void fail_as_array(napi_env env, napi_value value) {
    array_length(env, value);
    throw std::logic_error("array expected");
}

// Throws the host's failure for a value that is no string, exactly as reading
// its text fails.
[[noreturn]] void fail_as_string(napi_env env, napi_value value) {
    std::size_t length = 0;
    check(env, napi_get_value_string_utf8(env, value, nullptr, 0, &length));
    throw std::logic_error("string expected");
}

// Room for the UTF-16 text of the tokens of most sentence-sized calls.
constexpr std::size_t SMALL_TEXT_UNITS = 1024;

// The UTF-16 units of the string `value`, known to hold `length` of them,
// written into `small` when they fit, else into a new buffer kept in
// `large` (the interner points into every batch's text until the end).
char16_t* read_utf16(napi_env env, napi_value value, std::size_t length, char16_t* small,
                     std::vector<std::unique_ptr<char16_t[]>>& large) {
    char16_t* units = small;
    if (small == nullptr || length + 1 > SMALL_TEXT_UNITS) {
        large.push_back(std::make_unique<char16_t[]>(length + 1));
        units = large.back().get();
    }
    std::size_t copied = 0;
    check(env, napi_get_value_string_utf16(env, value, units, length + 1, &copied));
    if (copied != length) {
        throw std::logic_error("token text of an unexpected length");
    }
    return units;
}

// The header of a batch the token reader wrote: the cells it holds and how
// many of them are ref's, checked against the buffer. Throws the failure the
// status reports: the host's for an element that is no string (`outcome`),
// or too many distinct tokens.
struct Batch {
    std::size_t count;
    std::size_t ref_count;
    bool full;
};

Batch read_batch_header(napi_env env, const ScratchBuffer& scratch, napi_value outcome) {
    const std::int32_t* const cells = scratch.cells();
    if (cells[TOKEN_STATUS] == TOKEN_NOT_A_STRING) {
        fail_as_string(env, outcome);
    }
    if (cells[TOKEN_STATUS] == TOKEN_TOO_MANY) {
        throw std::length_error("too many distinct tokens");
    }
    const auto count = static_cast<std::size_t>(cells[TOKEN_COUNT]);
    const auto ref_count = static_cast<std::size_t>(cells[TOKEN_REF_COUNT]);
    if (TOKEN_HEADER_CELLS + count > scratch.length() || ref_count > count) {
        throw std::logic_error("token reader wrote a bad header");
    }
    return {count, ref_count, cells[TOKEN_STATUS] == TOKEN_FULL};
}

// Sets the header cells that native code writes before the first call of a
// reading.
void start_reading(const ScratchBuffer& scratch, std::int32_t mode) {
    std::int32_t* const cells = scratch.cells();
    cells[TOKEN_NEXT_SIDE] = 0;
    cells[TOKEN_NEXT_INDEX] = 0;
    cells[TOKEN_CAPACITY] = static_cast<std::int32_t>(scratch.length());
    cells[TOKEN_MODE] = mode;
}

// Two arrays: with no code point of a string to match, the reader gives the
// ids itself, batch by batch through `scratch`. It is first asked to read
// only arrays short enough that the judge has nothing to say before they are
// read (ResultJudge::SHORT_ARRAY_LENGTH), so that such a call reads no length
// here; longer ones are judged by their lengths and then read.
void read_word_ids(napi_env env, EnvironmentData& data, const ScratchBuffer& scratch, const ResultJudge& judge,
                   napi_value ref, napi_value hyp, TokenIds& result) {
    const napi_value reader = helper(env, data, Helper::TOKEN_READER);
    std::int32_t* const cells = scratch.cells();
    start_reading(scratch, TOKEN_IDS_IF_SHORT);
    for (;;) {
        HandleScope scope(env);
        const napi_value arguments[] = {ref, hyp, scratch.array()};
        const napi_value outcome = call_function(env, reader, 3, arguments);
        if (cells[TOKEN_STATUS] == TOKEN_LONG) {
            const std::size_t ref_length = array_length(env, ref);
            const std::size_t hyp_length = array_length(env, hyp);
            judge.before_reading(ref_length, hyp_length, ref_length + hyp_length);
            start_reading(scratch, TOKEN_IDS);
            continue;
        }
        // A getter may have grown a short array past any length while it was
        // read: the next batches go on where this one ended, lengths unseen.
        cells[TOKEN_MODE] = TOKEN_IDS;
        const Batch batch = read_batch_header(env, scratch, outcome);
        const std::int32_t* ids = cells + TOKEN_HEADER_CELLS;
        result.ref.insert(result.ref.end(), ids, ids + batch.ref_count);
        result.hyp.insert(result.hyp.end(), ids + batch.ref_count, ids + batch.count);
        if (!batch.full) {
            return;
        }
        judge.reading(result.ref.size() + result.hyp.size());
        // TOKEN_NEXT_SIDE and TOKEN_NEXT_INDEX are where the next call starts.
    }
}

// An array against a string (nullptr for the side that is the string, whose
// ids are in `result` already): the reader gives the tokens' lengths and
// joined text batch by batch through `scratch`, which are interned here so
// that a token of one code point gets the id of that code point.
void read_token_texts(napi_env env, EnvironmentData& data, const ScratchBuffer& scratch, const ResultJudge& judge,
                      napi_value ref, napi_value hyp, TokenIds& result) {
    const napi_value reader = helper(env, data, Helper::TOKEN_READER);
    const napi_value undefined = undefined_value(env);
    std::int32_t* const cells = scratch.cells();
    start_reading(scratch, TOKEN_TEXT);
    char16_t small[SMALL_TEXT_UNITS];
    std::vector<std::unique_ptr<char16_t[]>> large;
    bool small_used = false;
    Utf16TokenInterner interner;
    // Tokens of the string argument, read before the array.
    const std::size_t string_tokens = result.ref.size() + result.hyp.size();
    for (;;) {
        HandleScope scope(env);
        const napi_value arguments[] = {ref == nullptr ? undefined : ref, hyp == nullptr ? undefined : hyp,
                                        scratch.array()};
        const napi_value outcome = call_function(env, reader, 3, arguments);
        const Batch batch = read_batch_header(env, scratch, outcome);
        const std::int32_t* lengths = cells + TOKEN_HEADER_CELLS;
        std::size_t total = 0;
        for (std::size_t t = 0; t < batch.count; ++t) {
            total += static_cast<std::size_t>(lengths[t]);
        }
        // The small buffer serves the first batch only: later ones must not
        // overwrite the text the interner points into.
        char16_t* const units = read_utf16(env, outcome, total, small_used ? nullptr : small, large);
        small_used = small_used || units == small;
        // The lengths of ref's tokens come first; the text is cut in the
        // same order.
        const std::size_t ref_units = interner.append_ids(units, lengths, batch.ref_count, result.ref);
        interner.append_ids(units + ref_units, lengths + batch.ref_count, batch.count - batch.ref_count, result.hyp);
        if (!batch.full) {
            return;
        }
        judge.reading(result.ref.size() + result.hyp.size() - string_tokens);
        // TOKEN_NEXT_SIDE and TOKEN_NEXT_INDEX are where the next call starts.
    }
}

}  // namespace

void read_token_ids(napi_env env, napi_value ref, napi_value hyp, EnvironmentData& data, const ScratchBuffer& scratch,
                    const ResultJudge& judge, TokenIds& result, std::size_t& array_tokens) {
    const ArgumentKind ref_kind = kind_of(env, ref);
    if (ref_kind == ArgumentKind::INVALID) {
        fail_as_array(env, ref);
    }
    const ArgumentKind hyp_kind = kind_of(env, hyp);
    // Strings run no user code, so reading them before the arrays is the same
    // as reading them in argument order.
    if (ref_kind == ArgumentKind::STRING) {
        append_string_ids(env, ref, result.ref);
    }
    if (hyp_kind == ArgumentKind::STRING) {
        append_string_ids(env, hyp, result.hyp);
    }
    if (ref_kind == ArgumentKind::ARRAY && hyp_kind == ArgumentKind::ARRAY) {
        read_word_ids(env, data, scratch, judge, ref, hyp, result);
    } else if (ref_kind == ArgumentKind::ARRAY || hyp_kind == ArgumentKind::ARRAY) {
        // The length of a true array is its own data property: reading it
        // runs no user code.
        if (hyp_kind != ArgumentKind::INVALID) {
            const std::size_t ref_length = ref_kind == ArgumentKind::ARRAY ? array_length(env, ref) : 0;
            const std::size_t hyp_length = hyp_kind == ArgumentKind::ARRAY ? array_length(env, hyp) : 0;
            judge.before_reading(ref_kind == ArgumentKind::ARRAY ? ref_length : result.ref.size(),
                                 hyp_kind == ArgumentKind::ARRAY ? hyp_length : result.hyp.size(),
                                 ref_length + hyp_length);
        }
        read_token_texts(env, data, scratch, judge, ref_kind == ArgumentKind::ARRAY ? ref : nullptr,
                         hyp_kind == ArgumentKind::ARRAY ? hyp : nullptr, result);
    }
    array_tokens = (ref_kind == ArgumentKind::ARRAY ? result.ref.size() : 0) +
                   (hyp_kind == ArgumentKind::ARRAY ? result.hyp.size() : 0);
    if (hyp_kind == ArgumentKind::INVALID) {
        fail_as_array(env, hyp);
    }
}

namespace {

// The list's length is the caller's to choose, and a set's room is filled
// with zeros when it is made: a sparse list of length 2^32 - 1 would have it
// write 64 GB before the first item is read. Room for at most this many
// members is made up front; a longer list grows the set as it is read.
constexpr std::uint32_t MAX_RESERVED_PAIRS = 1u << 16;

// Reads the numbers of `array` (an array, see beam_input_reader.js) batch by
// batch through `scratch`, handing each batch to `take(numbers, count)`.
template <typename Take>
void read_numbers(napi_env env, EnvironmentData& data, const ScratchBuffer& scratch, napi_value array, bool pairs,
                  Take&& take) {
    const napi_value reader = helper(env, data, Helper::BEAM_INPUT_READER);
    std::int32_t* const cells = scratch.cells();
    cells[NUMBERS_NEXT_INDEX] = 0;
    // An even capacity, so that a full batch ends between two pairs.
    cells[NUMBERS_CAPACITY] = static_cast<std::int32_t>(scratch.length() & ~std::size_t{1});
    cells[NUMBERS_PAIRS] = pairs ? 1 : 0;
    for (;;) {
        HandleScope scope(env);
        const napi_value arguments[] = {array, scratch.array()};
        const napi_value outcome = call_function(env, reader, 2, arguments);
        const auto count = static_cast<std::size_t>(cells[NUMBERS_COUNT]);
        if (NUMBERS_HEADER_CELLS + count > scratch.length()) {
            throw std::logic_error("beam input reader wrote a bad header");
        }
        take(cells + NUMBERS_HEADER_CELLS, count);
        const std::int32_t status = cells[NUMBERS_STATUS];
        if (status == NUMBERS_NOT_A_NUMBER) {
            // The host's own failure for the value, exactly as converting it fails.
            int32_value(env, outcome);
            throw std::logic_error("number expected");
        }
        if (status == NUMBERS_NO_OBJECT) {
            element(env, outcome, 0);
            throw std::logic_error("object expected");
        }
        if (status != NUMBERS_FULL) {
            return;
        }
        // NUMBERS_NEXT_INDEX is where the next call starts.
    }
}

std::u32string read_code_points(napi_env env, napi_value input, const char* name) {
    HandleScope scope(env);
    return utf8_to_code_points(utf8_text(env, named_property(env, input, name)));
}

std::int32_t read_int(napi_env env, napi_value input, const char* name) {
    HandleScope scope(env);
    return int32_value(env, named_property(env, input, name));
}

// An array of integers: its length is read (the value must be an array) and
// room for all of it reserved before the elements are read.
std::vector<std::int32_t> read_ints(napi_env env, napi_value input, const char* name, EnvironmentData& data,
                                    const ScratchBuffer& scratch) {
    HandleScope scope(env);
    const napi_value value = named_property(env, input, name);
    std::vector<std::int32_t> values;
    values.reserve(array_length(env, value));
    read_numbers(env, data, scratch, value, false, [&](const std::int32_t* numbers, std::size_t count) {
        values.insert(values.end(), numbers, numbers + count);
    });
    return values;
}

napi_value array_from(napi_env env, napi_value value) {
    napi_value global = nullptr;
    check(env, napi_get_global(env, &global));
    const napi_value from = named_property(env, named_property(env, global, "Array"), "from");
    return call_function(env, from, 1, &value);
}

// A pair set: the property's value is given to the global Array.from of the
// moment, whose result must be an array of items holding two numbers each.
PairKeySet read_pairs(napi_env env, napi_value input, const char* name, EnvironmentData& data,
                      const ScratchBuffer& scratch) {
    HandleScope scope(env);
    const napi_value items = array_from(env, named_property(env, input, name));
    PairKeySet keys;
    keys.reserve(std::min(array_length(env, items), MAX_RESERVED_PAIRS));
    read_numbers(env, data, scratch, items, true, [&](const std::int32_t* numbers, std::size_t count) {
        for (std::size_t k = 0; k + 1 < count; k += 2) {
            keys.insert(make_pair_key(numbers[k], numbers[k + 1]));
        }
    });
    return keys;
}

}  // namespace

AlignmentInput read_alignment_input(napi_env env, napi_value input, EnvironmentData& data,
                                    const ScratchBuffer& scratch) {
    AlignmentInput in;
    in.ref = read_code_points(env, input, "ref");
    in.hyp = read_code_points(env, input, "hyp");
    in.ref_max_idx = read_int(env, input, "refMaxIndex");
    in.hyp_max_idx = read_int(env, input, "hypMaxIndex");
    in.ref_char_types = read_ints(env, input, "refCharTypes", data, scratch);
    in.hyp_char_types = read_ints(env, input, "hypCharTypes", data, scratch);
    in.ref_index_map = read_ints(env, input, "refIndexMap", data, scratch);
    in.hyp_index_map = read_ints(env, input, "hypIndexMap", data, scratch);
    in.backtrace_node_set = read_pairs(env, input, "backtraceNodeSet", data, scratch);
    in.unambiguous_matches = read_pairs(env, input, "unambiguousMatches", data, scratch);
    in.ref_mapped_prefix = mapped_prefix_counts(in.ref_index_map);
    in.hyp_mapped_prefix = mapped_prefix_counts(in.hyp_index_map);
    check_alignment_lengths(in);
    return in;
}

}  // namespace sorvik::binding::native
