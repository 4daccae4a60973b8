// Code page 437, the character set of the PC's text screen and keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/utf8.h"

namespace pc {

// The Unicode character that byte shows as on the PC's screen.
char32_t cp437_to_unicode(uint8_t byte);

// The byte that shows as character c, if code page 437 has it.
std::optional<uint8_t> unicode_to_cp437(char32_t c);

// bytes as a UTF-8 terminal should show them: code page 437 for bytes 128-255; bytes below
// 128, control characters included, keep their meaning.
std::string cp437_bytes_to_utf8(std::string_view bytes);

}  // namespace pc
