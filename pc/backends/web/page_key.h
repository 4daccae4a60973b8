// What a key pressed in a web page means (key_meaning.h), from the names the browser gives it
// (KeyboardEvent.code and .key): one character code, or 0 and a scan code, as the window's
// keys give; or a hotkey of the machine itself, which the program never sees. The page's
// characters come with the key: it gives no text of its own.
#pragma once

#include <string_view>

#include "pc/hardware/keyboard/key_meaning.h"

namespace pc {

inline constexpr int kPageShift = 1, kPageCtrl = 2, kPageAlt = 4, kPageMeta = 8;

// A key going down: code is where it is on the keyboard ("KeyA", "ArrowUp", "Numpad8"), key
// what it types with the layout and modifiers applied ("a", "A", "ArrowUp", "8").
KeyMeaning map_page_key(std::string_view code, std::string_view key, int modifiers);

}  // namespace pc
