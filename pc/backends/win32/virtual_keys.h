// What a key pressed in the Windows window gives the PC, from Windows' own names for it (the
// virtual-key code, the scan code and its extended bit, as WM_KEYDOWN and WM_SYSKEYDOWN give
// them): one character code, or 0 and a scan code, as the other back ends' keys give; the
// character of WM_CHAR for keys that type one; or a hotkey of the machine itself. Kept free
// of <windows.h>, so that its table is tested on every host.
#pragma once

#include <cstdint>

#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/hardware/keyboard/key_buffer.h"
#include "pc/hardware/keyboard/pc_keyboard.h"

namespace pc {

struct VirtualKey {
    unsigned vk = 0;         // VK_*
    unsigned scan_code = 0;  // the key's place: bits 16-23 of the message's lParam
    bool extended = false;   // bit 24: the cursor block and keypad Enter, not the keypad
};

struct VirtualKeyResult {
    enum class Kind {
        nothing,  // Shift alone, keys the PC has no code for
        key,      // gives `key`
        text,     // a character key: its code comes with the WM_CHAR that follows
        hotkey,   // `hotkey`, which the program never sees
    };
    Kind kind = Kind::nothing;
    Key key{};
    Hotkey hotkey = Hotkey::none;
    bool operator==(const VirtualKeyResult&) const = default;
};

// A key going down, with the modifiers held. Windows has applied Num Lock already: the keypad
// is VK_NUMPAD0-9 with it, and the cursor keys (without the extended bit) without it.
VirtualKeyResult map_virtual_key(VirtualKey key, Modifiers modifiers);

}  // namespace pc
