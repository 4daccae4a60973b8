// Code page 437, the character set of the PC's text screen and keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The Unicode character that byte shows as on the PC's screen.
char32_t cp437_to_unicode(uint8_t byte);

// The byte that shows as character c, if code page 437 has it.
std::optional<uint8_t> unicode_to_cp437(char32_t c);

// bytes as a UTF-8 terminal should show them: code page 437 for bytes 128-255; bytes below
// 128, control characters included, keep their meaning.
std::string cp437_bytes_to_utf8(std::string_view bytes);

// One character of UTF-8 read from the start of text.
struct Utf8Step {
    std::size_t length;  // bytes taken; 0 when the text ends before the character does
    bool valid;          // false: the first byte does not start a well-formed character
    char32_t code;
};
// A byte below 0x80 is its own character. A byte that cannot start a character, or a start
// whose next bytes do not continue it (or an overlong form, a surrogate, a code past
// U+10FFFF), is taken alone and is not valid.
Utf8Step utf8_step(std::string_view text);

}  // namespace pc
