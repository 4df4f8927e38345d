#include "token_ids.hpp"

#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "delimiter_set.hpp"

namespace sorvik {

namespace {

class Interner {
public:
    explicit Interner(TokenIds& out) : out_(out) {}

    std::vector<std::int32_t> intern(const TokenSequence& tokens) {
        std::vector<std::int32_t> ids;
        ids.reserve(tokens.size());
        for (const std::string& token : tokens) {
            const auto [slot, added] = ids_.try_emplace(std::string_view(token), next_id());
            if (added) {
                out_.delimiter_by_id.push_back(is_delimiter(token) ? 1 : 0);
            }
            ids.push_back(slot->second);
        }
        return ids;
    }

private:
    std::int32_t next_id() const {
        if (out_.delimiter_by_id.size() >= static_cast<std::size_t>(INT32_MAX)) {
            throw std::length_error("too many distinct tokens");
        }
        return static_cast<std::int32_t>(out_.delimiter_by_id.size());
    }

    TokenIds& out_;
    std::unordered_map<std::string_view, std::int32_t> ids_;
};

}  // namespace

TokenIds intern_tokens(const TokenSequence& ref, const TokenSequence& hyp) {
    TokenIds result;
    Interner interner(result);
    result.ref = interner.intern(ref);
    result.hyp = interner.intern(hyp);
    return result;
}

}  // namespace sorvik
