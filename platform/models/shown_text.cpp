/*
 * Makes arbitrary bytes printable: well-formed UTF-8 that is not a control character passes
 * through, other bytes become hexadecimal escapes, and an ellipsis marks text cut at the limit.
 */
#include "platform/models/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace pc {
namespace {

// Length of the well-formed UTF-8 character at the start of s that is not a control
// character (C1 controls included), or 0.
std::size_t printable_utf8_length(std::string_view s)
{
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t n = 0;
    char32_t code = 0;
    // 0xC0, 0xC1 and bytes from 0xF5 up cannot begin a well-formed character, so no branch takes
    // them.
    if (lead >= 0xC2 && lead <= 0xDF) n = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4, code = lead & 0x07;
    else return 0;
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Indexed by n, the lowest code that needs n bytes. E0 80 AF decodes to 0x2F, below 0x800, so
    // this overlong form is refused.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code >= 0x80 && code <= 0x9F) return 0;
    return n;
}

}  // namespace

std::string shown_text(std::string_view text)
{
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size() && characters < kShownCharacters) {
        const std::size_t n = printable_utf8_length(text.substr(i));
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(static_cast<uint8_t>(text[i])));
            out += escape;
            // One byte is taken, so decoding resumes at the very next one. The escape counts as
            // one character towards the limit, though it prints four.
            ++i;
        }
        ++characters;
    }
    if (i < text.size()) out += "\u2026";
    return out;
}

}  // namespace pc
