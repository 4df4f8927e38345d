// The package's heap guard, asked by a matrix call once the lengths it will
// use are known: the guard (lib/matrix-guard.js) calls the module's function
// with itself as the receiver, and the module then calls it with the lengths
// of the arrays before it reads them and with the lengths it has read,
// before any result is built, so that element getters
// that grow or shrink an array while it is read cannot make the guard judge
// one length and the module use another. Constant cost per call; most calls
// are too small to be asked about at all.
#pragma once

#include <node_api.h>

#include <cstddef>

namespace sorvik::binding::native {

class ResultJudge {
public:
    // A judge when `receiver` is a function (the package's guard); none
    // otherwise (the binary called directly), and then nothing is judged.
    // `planes` is the number of matrices the call asks for, or 0 while that
    // is not known to be valid (a third argument that is no boolean).
    ResultJudge(napi_env env, napi_value receiver, std::size_t planes);

    // Before any array is read (no element getter has run), with the tokens
    // of the strings and the lengths of the arrays as they stand: as
    // result(), when the number of matrices is known. Two arrays of at most
    // TOKEN_SHORT_LENGTH elements each are never judged here, so the module
    // need not ask about them.
    void before_reading(std::size_t ref_tokens, std::size_t hyp_tokens, std::size_t array_tokens) const;

    // Before the result of `ref_tokens` x `hyp_tokens` tokens (`planes`
    // matrices, `array_tokens` of the tokens read from arrays) is built:
    // calls judge(ref_tokens, hyp_tokens, planes, array_tokens) unless the
    // result is surely too small for the guard to judge. The judge's
    // exception (a RangeError) ends the call.
    void result(std::size_t ref_tokens, std::size_t hyp_tokens, std::size_t planes, std::size_t array_tokens) const;

    // While arrays are read, after every full batch: calls
    // judge(0, 0, 0, tokens_read), which refuses when the tokens read so far
    // alone could not be held.
    void reading(std::size_t tokens_read) const;

private:
    void call(std::size_t ref_tokens, std::size_t hyp_tokens, std::size_t planes, std::size_t array_tokens) const;

    // The receiver when it carries the guard's mark, else nullptr; the mark
    // is looked at once, at the first question.
    napi_value judge() const;

    napi_env env_;
    // A function receiver, until it is found to carry no mark.
    mutable napi_value receiver_ = nullptr;
    mutable bool mark_checked_ = false;
    std::size_t planes_;
};

}  // namespace sorvik::binding::native
