/*
 * Converts an iterable of pairs to native keys in two steps: Array.from makes it indexable, then
 * each item is read within its own handle scope.
 */
#include "read_pair_set.hpp"

#include "js_values.hpp"

namespace sorvik::binding {

namespace {

napi_value array_from(napi_env env, napi_value value) {
    napi_value global = nullptr;
    check(env, napi_get_global(env, &global));
    const napi_value from = named_property(env, named_property(env, global, "Array"), "from");
    napi_value receiver = nullptr;
    check(env, napi_get_undefined(env, &receiver));
    napi_value items = nullptr;
    // With no constructor as receiver, the built-in Array.from creates a plain array.
    check(env, napi_call_function(env, receiver, from, 1, &value, &items));
    return items;
}

}  // namespace

PairKeySet read_pair_set(napi_env env, napi_value value) {
    const napi_value items = array_from(env, value);
    PairKeySet keys;
    keys.reserve(array_length(env, items));
    for (std::uint32_t i = 0; i < array_length(env, items); ++i) {
        HandleScope scope(env);
        const napi_value item = element(env, items, i);
        // Element 0 is converted before element 1 is fetched, so a bad first element fails before
        // a getter on the second runs. The items [4, 7], [4, 7] leave one key.
        const std::int32_t hyp_index = int32_value(env, element(env, item, 0));
        const std::int32_t ref_index = int32_value(env, element(env, item, 1));
        keys.insert(make_pair_key(hyp_index, ref_index));
    }
    return keys;
}

}  // namespace sorvik::binding
