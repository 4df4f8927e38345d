// A Node module used only by the native tests. Each function runs one kind of
// native failure through guarded_call, so that call_guard_probe.test.js can
// check in a real host how every kind reaches JavaScript, including those
// that no JavaScript argument of the exported functions can provoke (invalid
// UTF-8 bytes, exhausted memory, a non-standard throw).
//
// It is built without node-addon-api's catch-all callback wrapper: a failure
// that got past the guard would end the host process instead of being turned
// into an Error behind the guard's back.

#include <napi.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/edge/call_guard.hpp"
#include "matrix/split_code_points.hpp"

namespace {

using sorvik::binding::edge::check;
using sorvik::binding::edge::guarded_call;

napi_value number(napi_env env, double value) {
    napi_value result = nullptr;
    check(env, napi_create_double(env, value, &result));
    return result;
}

// splitBytes(uint8Array): the number of code-point tokens in the bytes.
Napi::Value split_bytes(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    return Napi::Value(env, guarded_call(env, [&]() -> napi_value {
                           napi_typedarray_type type = napi_uint8_array;
                           std::size_t length = 0;
                           void* data = nullptr;
                           check(env, napi_get_typedarray_info(env, info[0], &type, &length, &data, nullptr, nullptr));
                           const auto tokens =
                               sorvik::matrix::split_code_points(std::string(static_cast<const char*>(data), length));
                           return number(env, static_cast<double>(tokens.size()));
                       }));
}

// fail(kind, text): throws the native failure named by kind.
Napi::Value fail(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    return Napi::Value(env, guarded_call(env, [&]() -> napi_value {
                           const std::string kind = info[0].As<Napi::String>().Utf8Value();
                           if (kind == "runtime_error")
                               throw std::runtime_error(info[1].As<Napi::String>().Utf8Value());
                           if (kind == "type_failure")
                               throw sorvik::binding::edge::TypeFailure(info[1].As<Napi::String>().Utf8Value());
                           if (kind == "range_failure")
                               throw sorvik::binding::edge::RangeFailure(info[1].As<Napi::String>().Utf8Value());
                           if (kind == "bad_alloc") throw std::bad_alloc();
                           if (kind == "length_error") {
                               std::vector<int> cells;
                               cells.reserve(cells.max_size() + 1);
                           }
                           if (kind == "napi_error") throw Napi::Error::New(env, "made by node-addon-api");
                           if (kind == "non_standard") throw 42;
                           return number(env, 0);
                       }));
}

// readBoolean(value), readArrayLength(value): failing Node-API reads.
Napi::Value read_boolean(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    return Napi::Value(env, guarded_call(env, [&]() -> napi_value {
                           bool value = false;
                           check(env, napi_get_value_bool(env, info[0], &value));
                           return number(env, value ? 1 : 0);
                       }));
}

Napi::Value read_array_length(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    return Napi::Value(env, guarded_call(env, [&]() -> napi_value {
                           std::uint32_t length = 0;
                           check(env, napi_get_array_length(env, info[0], &length));
                           return number(env, length);
                       }));
}

// callBack(fn): calls fn; what fn throws stays pending and reaches the caller.
Napi::Value call_back(const Napi::CallbackInfo& info) {
    const napi_env env = info.Env();
    return Napi::Value(env, guarded_call(env, [&]() -> napi_value {
                           napi_value receiver = nullptr;
                           napi_value result = nullptr;
                           check(env, napi_get_undefined(env, &receiver));
                           check(env, napi_call_function(env, receiver, info[0], 0, nullptr, &result));
                           return result;
                       }));
}

Napi::Object init_probe(Napi::Env env, Napi::Object exports) {
    exports.Set("splitBytes", Napi::Function::New(env, split_bytes));
    exports.Set("fail", Napi::Function::New(env, fail));
    exports.Set("readBoolean", Napi::Function::New(env, read_boolean));
    exports.Set("readArrayLength", Napi::Function::New(env, read_array_length));
    exports.Set("callBack", Napi::Function::New(env, call_back));
    return exports;
}

}  // namespace

NODE_API_MODULE(call_guard_probe, init_probe)
