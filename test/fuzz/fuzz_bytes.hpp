#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sorvik::fuzz {

// Reads a fuzzer's byte string front to back; past the end every read gives 0
// so that every input, however short, decodes to some well-formed case.
class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const noexcept { return pos_ >= size_; }
    std::size_t remaining() const noexcept { return empty() ? 0 : size_ - pos_; }

    std::uint8_t byte() noexcept { return empty() ? 0 : data_[pos_++]; }

    // A value in [0, bound) (bound > 0) from one byte.
    unsigned below(unsigned bound) noexcept { return byte() % bound; }

    // A 32-bit value from four bytes, least significant first.
    std::int32_t int32() noexcept {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        }
        return static_cast<std::int32_t>(v);
    }

    // Up to `count` raw bytes as a string.
    std::string bytes(std::size_t count) {
        std::string out;
        while (count-- > 0 && !empty()) {
            out.push_back(static_cast<char>(byte()));
        }
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace sorvik::fuzz
