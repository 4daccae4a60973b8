/*
 * Walks the text one step at a time: a printable character is copied whole, and any other byte
 * becomes one escape. Both public functions share this walk and differ only in their limit.
 */
#include "util/shown_text.h"

#include <cstdint>
#include <cstdio>

#include "util/utf8.h"

namespace pc {
namespace {

// Length of the well-formed UTF-8 character at the start of s that is not a control
// character (C1 controls included), or 0.
std::size_t printable_utf8_length(std::string_view s)
{
    const Utf8Step step = utf8_step(s);
    if (!step.valid || step.length == 0) return 0;
    const char32_t c = step.code;
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return 0;
    return step.length;
}

std::string escaped(std::string_view text, std::size_t max_characters)
{
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size() && characters < max_characters) {
        const std::size_t n = printable_utf8_length(text.substr(i));
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Going through uint8_t keeps a negative char from widening: byte 0xFF gives \xFF,
            // four characters and the closing null.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(static_cast<uint8_t>(text[i])));
            out += escape;
            ++i;
        }
        ++characters;
    }
    if (i < text.size()) out += "\u2026";
    return out;
}

}  // namespace

std::string shown_text(std::string_view text) { return escaped(text, kShownCharacters); }

// Each step takes at least one byte, so a limit of the byte count is never reached early.
std::string shown_path(std::string_view path) { return escaped(path, path.size()); }

}  // namespace pc
