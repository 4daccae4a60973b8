#include "util/utf8.h"

#include <cstdint>

namespace pc {

Utf8Step utf8_step(std::string_view text)
{
    if (text.empty()) return {0, false, 0};
    const auto lead = static_cast<uint8_t>(text[0]);
    if (lead < 0x80) return {1, true, lead};
    const std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                       : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0) return {1, false, 0};
    char32_t code = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if (k >= text.size()) return {0, false, 0};
        const auto next = static_cast<uint8_t>(text[k]);
        if ((next & 0xC0) != 0x80) return {1, false, 0};
        code = code << 6 | (next & 0x3F);
    }
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {1, false, 0};
    return {n, true, code};
}

}  // namespace pc
