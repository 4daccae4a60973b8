// Code page 437, the character set of the PC's text screen and keyboard.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// The Unicode character that byte shows as on the PC's screen.
char32_t cp437_to_unicode(uint8_t byte);

// The byte that shows as character c, if code page 437 has it.
std::optional<uint8_t> unicode_to_cp437(char32_t c);

}  // namespace pc
