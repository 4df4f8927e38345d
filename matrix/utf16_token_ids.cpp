// Token ids from UTF-16 text (utf16_token_ids.hpp).
#include "matrix/utf16_token_ids.hpp"

#include <stdexcept>

#include "matrix/token_ids.hpp"

namespace sorvik::matrix {

namespace {

// A power of two, and grow() only doubles it, because probing wraps around with a mask of size
// minus one.
constexpr std::size_t FIRST_SLOTS = 32;

bool is_high(char16_t unit) noexcept { return unit >= 0xD800 && unit < 0xDC00; }
bool is_low(char16_t unit) noexcept { return unit >= 0xDC00 && unit < 0xE000; }

// The UTF-8 bytes of a code point packed into an int32, lead byte highest.
std::int32_t packed(std::uint32_t cp) noexcept {
    if (cp < 0x80) {
        return static_cast<std::int32_t>(cp);
    }
    // For U+00E9 this is 0xA9 and the lead byte is 0xC3, giving 0xC3A9, the same id as packing the
    // UTF-8 bytes.
    const std::uint32_t last = 0x80 | (cp & 0x3F);
    if (cp < 0x800) {
        return static_cast<std::int32_t>(((0xC0 | (cp >> 6)) << 8) | last);
    }
    const std::uint32_t middle = 0x80 | ((cp >> 6) & 0x3F);
    if (cp < 0x10000) {
        return static_cast<std::int32_t>(((0xE0 | (cp >> 12)) << 16) | (middle << 8) | last);
    }
    return static_cast<std::int32_t>(((0xF0 | (cp >> 18)) << 24) | ((0x80 | ((cp >> 12) & 0x3F)) << 16) |
                                     (middle << 8) | last);
}

// Replaces every lone surrogate of the token by U+FFFD.
void make_well_formed(char16_t* units, std::size_t length) noexcept {
    for (std::size_t k = 0; k < length; ++k) {
        const char16_t unit = units[k];
        if (unit < 0xD800 || unit >= 0xE000) {
            continue;
        }
        // The bound check stops a high surrogate at the end of one token from pairing with the
        // first unit of the next.
        if (is_high(unit) && k + 1 < length && is_low(units[k + 1])) {
            ++k;
            continue;
        }
        // The replacement is also one unit, so token lengths and offsets still hold.
        units[k] = 0xFFFD;
    }
}

std::uint64_t hash_of(std::u16string_view token) noexcept {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char16_t unit : token) {
        h = (h ^ unit) * 0x100000001B3ull;
    }
    // Slots are chosen by the low bits, so the high bits are folded into them.
    return h ^ (h >> 29);
}

}  // namespace

std::size_t Utf16TokenInterner::append_ids(char16_t* text, const std::int32_t* lengths, std::size_t count,
                                           std::vector<std::int32_t>& ids) {
    ids.reserve(ids.size() + count);
    std::size_t offset = 0;
    for (std::size_t t = 0; t < count; ++t) {
        const auto length = static_cast<std::size_t>(lengths[t]);
        char16_t* units = text + offset;
        offset += length;
        // Done before the token is classified or hashed, so a lone surrogate and a real U+FFFD end
        // up with the same id.
        make_well_formed(units, length);
        if (length == 1 && !is_high(units[0]) && !is_low(units[0])) {
            ids.push_back(packed(units[0]));
            continue;
        }
        if (length == 2 && is_high(units[0]) && is_low(units[1])) {
            // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, packed as 0xF09F9880.
            ids.push_back(packed(0x10000 + ((static_cast<std::uint32_t>(units[0]) - 0xD800) << 10) +
                                 (static_cast<std::uint32_t>(units[1]) - 0xDC00)));
            continue;
        }
        // Empty tokens and those of several code points arrive here.
        ids.push_back(id_of(std::u16string_view(units, length)));
    }
    return offset;
}

std::int32_t Utf16TokenInterner::id_of(std::u16string_view token) {
    // Keeps at least half the slots free, counting the token about to be added, so the probe below
    // always meets an empty slot and ends. With 32 slots, a call made when 16 are used doubles the
    // table.
    if (slots_.empty() || 2 * (used_ + 1) > slots_.size()) {
        grow();
    }
    const std::uint64_t hash = hash_of(token);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = static_cast<std::size_t>(hash) & mask;; k = (k + 1) & mask) {
        Slot& slot = slots_[k];
        if (slot.id == 0) {
            // Ids follow the order of first appearance and do not depend on the slot.
            const std::size_t next = FIRST_INTERNED_ID + used_;
            if (next > LAST_INTERNED_ID) {
                throw std::length_error("too many distinct tokens");
            }
            slot.hash = hash;
            // Only the pointer is kept, so these units must not move or change while the table is
            // in use.
            slot.units = token.data();
            slot.length = token.size();
            slot.id = static_cast<std::int32_t>(next);
            ++used_;
            return slot.id;
        }
        // Comparing hashes first avoids reading the text for most mismatches; the text comparison
        // settles equal hashes.
        if (slot.hash == hash && std::u16string_view(slot.units, slot.length) == token) {
            return slot.id;
        }
    }
}

void Utf16TokenInterner::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? FIRST_SLOTS : 2 * old.size(), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.id == 0) {
            continue;
        }
        // Places entries by their stored hash without comparing text, since they are already
        // distinct. Each id moves with its slot, so ids handed out earlier stay valid.
        std::size_t k = static_cast<std::size_t>(slot.hash) & mask;
        while (slots_[k].id != 0) {
            k = (k + 1) & mask;
        }
        slots_[k] = slot;
    }
}

}  // namespace sorvik::matrix
