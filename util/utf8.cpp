/*
 * Decodes UTF-8 one character per call and converts whole strings between UTF-8 and UTF-16. The
 * UTF-8 to UTF-16 direction loops over the decoder, dropping the bytes each step took, while the
 * other direction pairs surrogates itself. Bad input never stops a conversion: U+FFFD stands in
 * for it.
 */
#include "util/utf8.h"

#include <cstdint>

namespace pc {

Utf8Step utf8_step(std::string_view text)
{
    if (text.empty()) return {0, false, 0};
    const auto lead = static_cast<uint8_t>(text[0]);
    if (lead < 0x80) return {1, true, lead};
    // C0 and C1 are left out because they could only start overlong two-byte forms, so the
    // overlong check below needs only lengths 3 and 4.
    const std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (n == 0) return {1, false, 0};
    // Keeps the lead's payload bits: for E2 82 AC, n is 3, the mask 0x0F leaves 2, and the loop
    // builds 0x82, then 0x20AC.
    char32_t code = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if (k >= text.size()) return {0, false, 0};
        const auto next = static_cast<uint8_t>(text[k]);
        // Only the lead is taken, so the byte that broke the sequence is read again as a possible
        // start.
        if ((next & 0xC0) != 0x80) return {1, false, 0};
        code = code << 6 | (next & 0x3F);
    }
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {1, false, 0};
    return {n, true, code};
}

std::string utf16_to_utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view text)
{
    std::u16string out;
    while (!text.empty()) {
        Utf8Step step = utf8_step(text);
        // A zero length would loop forever here, so the whole unfinished tail becomes a single
        // U+FFFD.
        if (step.length == 0) step = {text.size(), false, 0};  // cut short at the end
        text.remove_prefix(step.length);
        const char32_t c = step.valid ? step.code : 0xFFFD;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600, giving D83D and then DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

}  // namespace pc
