// Outside text (a setting's value, a file name) made safe to show in a message: control
// characters and bytes that are not UTF-8 are written as \xNN escapes, and a long value is
// cut, so that what the user typed can neither drive the terminal nor flood it.
#pragma once

#include <string>
#include <string_view>

namespace pc {

inline constexpr std::size_t kShownCharacters = 60;

// At most kShownCharacters characters of text, escaped, with "…" when some were left out.
std::string shown_text(std::string_view text);

// A file's path made safe the same way but never cut, so that a message still says where.
std::string shown_path(std::string_view path);

}  // namespace pc
