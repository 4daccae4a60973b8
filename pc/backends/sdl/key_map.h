// What a key pressed in the window means (key_meaning.h), from SDL's names for it: one
// character code, or 0 and a scan code for keys without a character, as the BIOS keyboard
// buffer has them; a character that the text-input event brings; or a hotkey of the machine
// itself, which the program never sees.
#pragma once

#include <SDL.h>

#include <string_view>
#include <vector>

#include "pc/hardware/keyboard/key_meaning.h"

namespace pc {

// A key going down. mod holds SDL's KMOD_* bits at that moment.
KeyMeaning map_key_down(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);

// The characters of a text-input event, in code page 437; characters it lacks give nothing.
std::vector<Key> map_text(std::string_view utf8);

// Whether the key is a modifier (Shift, Ctrl, Alt, the system keys, the locks), which
// presses no key by itself.
bool is_modifier(SDL_Keycode sym);

// Text input typed with Ctrl or Alt held is not text: those keys went through map_key_down.
inline bool text_counts(uint16_t mod) { return (mod & (KMOD_CTRL | KMOD_ALT)) == 0; }

}  // namespace pc
