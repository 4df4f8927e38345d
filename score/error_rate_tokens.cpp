// Words and joined code points of a UTF-8 text, in one pass.

#include "score/error_rate_tokens.hpp"

#include "beam/utf8_to_code_points.hpp"

namespace sorvik::score {

using beam::decode_code_point;
using beam::utf8_to_code_points;

// Splits UTF-8 text into word ids and a code-point sequence in which white space between words
// shrinks to one space and vanishes at both ends. text_tokens decodes one code point at a time,
// tests it here, and interns each word once its end is known. Texts tokenized with the same
// WordIds share ids for equal words, so their word sequences can be compared as integers.
bool is_white_space(std::uint32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

std::uint64_t hash_bytes(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char b : bytes) {
        // Without the cast, bytes above 0x7F would sign-extend where char is signed and change the
        // upper hash bits.
        h ^= static_cast<unsigned char>(b);
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

std::int32_t WordIds::intern(std::string_view word) {
    // Keeps the table at most half full, so probing always meets a free slot and ends; with 16
    // slots, size 8 triggers growth, even if the word turns out to be known.
    if (2 * (size_ + 1) > slots_.size()) grow();
    const std::uint64_t h = hash_bytes(word);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.id < 0) {
            slot = Slot{h, word, static_cast<std::int32_t>(size_)};
            return static_cast<std::int32_t>(size_++);
        }
        // Different words can share a hash, so the text decides; comparing hashes first avoids
        // most text comparisons.
        if (slot.hash == h && slot.word == word) return slot.id;
    }
}

// Ids survive growth, and stored hashes spare rehashing the words. The slot count must be a
// nonzero power of two, since the mask replaces a modulo.
void WordIds::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(2 * old.size(), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.id < 0) continue;
        std::size_t i = static_cast<std::size_t>(slot.hash) & mask;
        while (slots_[i].id >= 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

TextTokens text_tokens(std::string_view utf8, WordIds& ids) {
    TextTokens tokens;
    tokens.characters.reserve(utf8.size());
    std::size_t word_start = 0;
    bool in_word = false;
    std::size_t p = 0;
    while (p < utf8.size()) {
        const std::size_t at = p;
        const std::uint32_t c = decode_code_point(utf8, p);
        if (is_white_space(c)) {
            if (in_word) {
                tokens.words.push_back(ids.intern(utf8.substr(word_start, at - word_start)));
                in_word = false;
            }
            continue;
        }
        if (!in_word) {
            // The separator waits for the next word, so " a  b " gives a, 0x20, b.
            if (!tokens.words.empty()) tokens.characters.push_back(0x20);
            word_start = at;
            in_word = true;
        }
        tokens.characters.push_back(static_cast<std::int32_t>(c));
    }
    // A word that runs to the end of the text has no white space after it to close it.
    if (in_word) tokens.words.push_back(ids.intern(utf8.substr(word_start)));
    return tokens;
}

}  // namespace sorvik::score
