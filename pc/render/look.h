// How the window shows the machine's picture: today's sharp pixels, or as a CRT monitor of
// the mode showed it (scanlines, beam spread), in colour or in a monochrome phosphor's hue.
#pragma once

#include <optional>
#include <string_view>

namespace pc {

enum class Look { sharp, crt, crt_green, crt_amber };

// "sharp", "crt", "crt-green", "crt-amber".
const char* look_name(Look look);
std::optional<Look> look_from_name(std::string_view name);

// The look after this one, back to sharp after the last.
Look next_look(Look look);

}  // namespace pc
