// What a key pressed in the window gives the PC: one character code, or 0 and a scan code
// for keys without a character, as the BIOS keyboard buffer has them; or a hotkey of the
// machine itself, which the program never sees.
#pragma once

#include <SDL.h>

#include <string_view>
#include <vector>

#include "pc/hardware/keyboard/key_buffer.h"

namespace pc {

enum class KeyAction {
    none,               // gives nothing (Shift alone, keys the PC has no code for)
    key,                // gives `key`
    text,               // a character key: its code comes with the text-input event
    toggle_fullscreen,  // Alt+Enter
    screenshot,         // Ctrl+F5
    gif_recording,      // Ctrl+F6: starts or stops an animated GIF of the screen
    next_look,          // Ctrl+F7
    pause,              // Pause or Ctrl+Num Lock: the BIOS holds the program (no code)
    show_keys,          // F1: the keys, over the picture
};

struct KeyResult {
    KeyAction action = KeyAction::none;
    Key key{};
    bool operator==(const KeyResult&) const = default;
};

// A key going down. mod holds SDL's KMOD_* bits at that moment.
KeyResult map_key_down(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);

// The characters of a text-input event, in code page 437; characters it lacks give nothing.
std::vector<Key> map_text(std::string_view utf8);

// Whether the key is a modifier (Shift, Ctrl, Alt, the system keys, the locks), which
// presses no key by itself.
bool is_modifier(SDL_Keycode sym);

// Text input typed with Ctrl or Alt held is not text: those keys went through map_key_down.
inline bool text_counts(uint16_t mod) { return (mod & (KMOD_CTRL | KMOD_ALT)) == 0; }

}  // namespace pc
