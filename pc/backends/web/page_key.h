// What a key pressed in a web page gives the PC, from the names the browser gives it
// (KeyboardEvent.code and .key): one character code, or 0 and a scan code, as the window's
// keys give; or a hotkey of the machine itself, which the program never sees.
#pragma once

#include <string_view>

#include "pc/hardware/keyboard/key_buffer.h"

namespace pc {

inline constexpr int kPageShift = 1, kPageCtrl = 2, kPageAlt = 4, kPageMeta = 8;

enum class PageKeyAction {
    none,        // gives nothing (Shift alone, keys the PC has no code for)
    key,         // gives `key`
    screenshot,  // Ctrl+F5
    next_look,   // Ctrl+F7
    pause,       // Pause or Ctrl+Num Lock: the BIOS holds the program (no code)
};

struct PageKey {
    PageKeyAction action = PageKeyAction::none;
    Key key{};
    bool operator==(const PageKey&) const = default;
};

// A key going down: code is where it is on the keyboard ("KeyA", "ArrowUp", "Numpad8"), key
// what it types with the layout and modifiers applied ("a", "A", "ArrowUp", "8").
PageKey map_page_key(std::string_view code, std::string_view key, int modifiers);

}  // namespace pc
