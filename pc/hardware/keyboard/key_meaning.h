// What a key pressed on the host means to the machine: nothing, a key of the PC, a character
// that the host's text event brings, or a hotkey of the machine itself. Every back end's key
// map answers with it, from the host's own names for the key.
#pragma once

#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/hardware/keyboard/key_buffer.h"

namespace pc {

struct KeyMeaning {
    enum class Kind {
        nothing,  // Shift alone, keys the PC has no code for
        key,      // gives `key`
        text,     // a character key: its code comes with the host's text event that follows
        hotkey,   // `hotkey`, which the program never sees
    };
    Kind kind = Kind::nothing;
    Key key{};
    Hotkey hotkey = Hotkey::none;

    static constexpr KeyMeaning of(const Key& key) { return KeyMeaning{.kind = Kind::key, .key = key}; }
    static constexpr KeyMeaning of(Hotkey hotkey) { return KeyMeaning{.kind = Kind::hotkey, .hotkey = hotkey}; }
    static constexpr KeyMeaning text() { return KeyMeaning{.kind = Kind::text}; }
    bool operator==(const KeyMeaning&) const = default;
};

}  // namespace pc
