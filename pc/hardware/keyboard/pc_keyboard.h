// The PC keyboard as the BIOS reads it: which codes a key gives with Shift, Ctrl and Alt.
// Keys that type a character give that character, which the host's layout decides; the
// others give one control character, or 0 and a scan code, or nothing. Every back end
// names its keys here and so gives the same codes.
#pragma once

#include <cstdint>

#include "pc/hardware/keyboard/key_buffer.h"

namespace pc {

// The keys whose codes do not depend on the keyboard's layout, and the ones that Ctrl and
// Alt read by their place on the keyboard.
// Laid out by hand: the keys in rows, as on the keyboard.
// clang-format off
enum class PcKey : uint8_t {
    other,  // any other key: it types what the layout gives it, if anything
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    home, up, page_up, left, right, end, down, page_down, insert, del,
    enter, escape, backspace, tab,
    letter_a, letter_z = letter_a + 25,
    digit_0, digit_9 = digit_0 + 9,
    minus, equals, left_bracket, backslash, right_bracket, space,
    pause, num_lock,  // no code of their own: Pause holds the program (see BiosHold)
};
// clang-format on

inline constexpr PcKey function_key(int n) { return static_cast<PcKey>(static_cast<int>(PcKey::f1) + n - 1); }
inline constexpr PcKey letter_key(char upper)
{
    return static_cast<PcKey>(static_cast<int>(PcKey::letter_a) + (upper - 'A'));
}
inline constexpr PcKey digit_key(int digit) { return static_cast<PcKey>(static_cast<int>(PcKey::digit_0) + digit); }

struct Modifiers {
    bool shift = false, ctrl = false, alt = false;
};

// What a key gives the keyboard buffer.
struct PcKeyCode {
    enum class Kind {
        nothing,  // the PC has no code for this key with these modifiers
        code,     // `key`
        typed,    // the character the host's layout types (no Ctrl or Alt held)
    };
    Kind kind = Kind::nothing;
    Key key{};
    bool operator==(const PcKeyCode&) const = default;
};

PcKeyCode pc_key_code(PcKey key, Modifiers modifiers);

}  // namespace pc
