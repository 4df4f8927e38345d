// Decodes UTF-8 into code points (utf8_to_code_points.hpp).
#include "beam/utf8_to_code_points.hpp"

namespace sorvik::beam {

std::u32string utf8_to_code_points(std::string_view bytes) {
    std::u32string code_points;
    code_points.reserve(bytes.size());
    std::size_t p = 0;
    while (p < bytes.size()) {
        code_points.push_back(decode_code_point(bytes, p));
    }
    return code_points;
}

}  // namespace sorvik::beam
