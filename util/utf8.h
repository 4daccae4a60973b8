// Reading UTF-8 text one character at a time, strictly; and UTF-16, the text of Windows'
// own calls, to and from UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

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

// UTF-16 text as UTF-8; a surrogate without its other half becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
// UTF-8 text as UTF-16; a byte that does not belong to a character becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

}  // namespace pc
