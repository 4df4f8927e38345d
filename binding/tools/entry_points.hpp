#pragma once

// The entry points of the tools binary, one per exported function, each
// defined in its own file of this folder.

#include <napi.h>

namespace sorvik::binding::tools {

// levenshteinDistance and levenshteinDistances (distance_entry.cpp).
Napi::Value levenshtein_distance(const Napi::CallbackInfo& info);
Napi::Value levenshtein_distances(const Napi::CallbackInfo& info);
// scoreTexts(ref, hyp, counts, alignment)
Napi::Value score_texts(const Napi::CallbackInfo& info);

// scoreTokenIds(refWords, hypWords, refCharacters, hypCharacters, counts, alignment)
Napi::Value score_token_ids(const Napi::CallbackInfo& info);

}  // namespace sorvik::binding::tools
