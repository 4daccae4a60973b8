// Reading UTF-8 text one character at a time, strictly.
#pragma once

#include <cstddef>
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

}  // namespace pc
