// What a key pressed in the Windows window means (key_meaning.h), from Windows' own names for
// it (the virtual-key code, the scan code and its extended bit, as WM_KEYDOWN and
// WM_SYSKEYDOWN give them): one character code, or 0 and a scan code, as the other back ends'
// keys give; the character of WM_CHAR for keys that type one; or a hotkey of the machine. Kept free
// of <windows.h>, so that its table is tested on every host.
#pragma once

#include <cstdint>

#include "pc/hardware/keyboard/key_meaning.h"
#include "pc/hardware/keyboard/pc_keyboard.h"

namespace pc {

struct VirtualKey {
    unsigned vk = 0;         // VK_*
    unsigned scan_code = 0;  // the key's place: bits 16-23 of the message's lParam
    bool extended = false;   // bit 24: the cursor block and keypad Enter, not the keypad
};

// A key going down, with the modifiers held. Windows has applied Num Lock already: the keypad
// is VK_NUMPAD0-9 with it, and the cursor keys (without the extended bit) without it.
KeyMeaning map_virtual_key(VirtualKey key, Modifiers modifiers);

}  // namespace pc
