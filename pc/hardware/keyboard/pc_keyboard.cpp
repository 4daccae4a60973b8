/*
 * Turns a key and its modifiers into buffer codes by elimination: function keys, the cursor block
 * and the four editing keys are settled first, whatever the modifiers, then Alt, then Ctrl. What
 * remains is left to the host's layout. Since Alt is tested before Ctrl, a key with both held
 * reads as Alt alone.
 */
#include "pc/hardware/keyboard/pc_keyboard.h"

namespace pc {
namespace {

constexpr PcKeyCode nothing() { return {}; }
PcKeyCode code(Key key) { return PcKeyCode{PcKeyCode::Kind::code, key}; }
PcKeyCode scan(int scan_code) { return code(Key::extended(static_cast<uint8_t>(scan_code))); }
PcKeyCode character(int c) { return code(Key::character(static_cast<uint8_t>(c))); }

int offset(PcKey key, PcKey first) { return static_cast<int>(key) - static_cast<int>(first); }
// Relies on PcKey listing each block's keys without gaps; offset then serves as a table index or
// is added to a block's first code.
bool within(PcKey key, PcKey first, PcKey last) { return key >= first && key <= last; }

// The cursor block's scan codes, alone and with Ctrl (0: none with Ctrl), from Home to Delete.
struct Cursor {
    uint8_t plain, with_ctrl;
};
// Rows follow PcKey's order from home to del, so a key moved there must move here too.
constexpr Cursor kCursor[] = {
    {71, 119}, {72, 0}, {73, 132}, {75, 115}, {77, 116}, {79, 117}, {80, 0}, {81, 118}, {82, 0}, {83, 0},
};

// Alt with a letter gives the letter key's scan code, by its place on the keyboard.
constexpr uint8_t kAltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

PcKeyCode pc_key_code(PcKey key, Modifiers m)
{
    // Shift+F3 gives 84 + 2 = 86; with several modifiers Alt wins over Ctrl, and Ctrl over Shift.
    if (within(key, PcKey::f1, PcKey::f10))
        return scan((m.alt ? 104 : m.ctrl ? 94 : m.shift ? 84 : 59) + offset(key, PcKey::f1));
    if (within(key, PcKey::f11, PcKey::f12))
        return scan((m.alt ? 139 : m.ctrl ? 137 : m.shift ? 135 : 133) + offset(key, PcKey::f11));
    if (within(key, PcKey::home, PcKey::del)) {
        const Cursor& c = kCursor[offset(key, PcKey::home)];
        if (m.alt) return nothing();
        if (m.ctrl) return c.with_ctrl ? scan(c.with_ctrl) : nothing();
        return scan(c.plain);
    }
    switch (key) {
    case PcKey::enter: return m.alt ? nothing() : character(m.ctrl ? 10 : 13);
    case PcKey::escape: return character(27);
    case PcKey::backspace: return character(m.ctrl ? 127 : 8);
    case PcKey::tab:
        // Shift is tested first, so Shift+Tab gives 15 even with Ctrl or Alt held.
        if (m.shift) return scan(15);
        return m.ctrl || m.alt ? nothing() : character(9);
    default: break;
    }
    if (m.alt) {
        if (within(key, PcKey::letter_a, PcKey::letter_z)) return scan(kAltLetters[offset(key, PcKey::letter_a)]);
        if (within(key, PcKey::digit_0, PcKey::digit_9)) {
            const int digit = offset(key, PcKey::digit_0);
            // Alt+1 to Alt+9 give 120 to 128, and 0 follows 9 with 129, as on the keyboard's top
            // row.
            return scan(digit == 0 ? 129 : 120 + digit - 1);
        }
        if (key == PcKey::minus) return scan(130);
        if (key == PcKey::equals) return scan(131);
        return nothing();
    }
    if (m.ctrl) {
        // Ctrl+A gives 1, Ctrl+C 3 and Ctrl+Z 26.
        if (within(key, PcKey::letter_a, PcKey::letter_z)) return character(1 + offset(key, PcKey::letter_a));
        switch (key) {
        case PcKey::left_bracket: return character(27);
        case PcKey::backslash: return character(28);
        case PcKey::right_bracket: return character(29);
        case PcKey::minus: return character(31);
        case PcKey::space: return character(32);
        default: break;
        }
        if (key == digit_key(6)) return character(30);
        if (key == digit_key(2)) return scan(3);  // Ctrl+@: the NUL character, as 0 and 3
        return nothing();
    }
    return PcKeyCode{PcKeyCode::Kind::typed, {}};
}

}  // namespace pc
