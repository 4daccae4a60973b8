#include "pc/backends/win32/virtual_keys.h"

namespace pc {
namespace {

// Windows' virtual-key codes (winuser.h), named here so that this file needs no Windows header.
enum : unsigned {
    vk_back = 0x08,
    vk_tab = 0x09,
    vk_return = 0x0D,
    vk_pause = 0x13,
    vk_escape = 0x1B,
    vk_space = 0x20,
    vk_prior = 0x21,
    vk_next = 0x22,
    vk_end = 0x23,
    vk_home = 0x24,
    vk_left = 0x25,
    vk_up = 0x26,
    vk_right = 0x27,
    vk_down = 0x28,
    vk_insert = 0x2D,
    vk_delete = 0x2E,
    vk_0 = 0x30,
    vk_9 = 0x39,
    vk_a = 0x41,
    vk_z = 0x5A,
    vk_numpad0 = 0x60,
    vk_divide = 0x6F,
    vk_f1 = 0x70,
    vk_f10 = 0x79,
    vk_f11 = 0x7A,
    vk_f12 = 0x7B,
    vk_numlock = 0x90,
    vk_oem_plus = 0xBB,
    vk_oem_minus = 0xBD,
    vk_oem_4 = 0xDB,
    vk_oem_5 = 0xDC,
    vk_oem_6 = 0xDD,
    vk_cancel = 0x03,
};

struct Cursor {
    unsigned vk;
    PcKey key;
};
// The cursor block; the keypad gives the same codes without Num Lock (its extended bit clear).
constexpr Cursor kCursor[] = {
    {vk_home, PcKey::home},     {vk_up, PcKey::up},      {vk_prior, PcKey::page_up}, {vk_left, PcKey::left},
    {vk_right, PcKey::right},   {vk_end, PcKey::end},    {vk_down, PcKey::down},     {vk_next, PcKey::page_down},
    {vk_insert, PcKey::insert}, {vk_delete, PcKey::del},
};

// Alt reads letters and digits by their place on the keyboard: the PC's own scan codes.
PcKey by_place(unsigned scan_code)
{
    static constexpr char kRows[][13] = {
        {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '='},  // scan codes 2-13
        {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P'},            // 16-25
        {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L'},                 // 30-38
        {'Z', 'X', 'C', 'V', 'B', 'N', 'M'},                           // 44-50
    };
    static constexpr unsigned kFirst[] = {2, 16, 30, 44};
    for (int row = 0; row < 4; ++row) {
        if (scan_code < kFirst[row]) continue;
        const unsigned at = scan_code - kFirst[row];
        if (at >= 13 || kRows[row][at] == 0) continue;
        const char c = kRows[row][at];
        if (c >= 'A' && c <= 'Z') return letter_key(c);
        if (c >= '0' && c <= '9') return digit_key(c - '0');
        return c == '-' ? PcKey::minus : PcKey::equals;
    }
    return PcKey::other;
}

// Ctrl reads them as the layout names them.
PcKey by_name(unsigned vk)
{
    if (vk >= vk_a && vk <= vk_z) return letter_key(static_cast<char>('A' + (vk - vk_a)));
    if (vk >= vk_0 && vk <= vk_9) return digit_key(static_cast<int>(vk - vk_0));
    switch (vk) {
    case vk_oem_minus: return PcKey::minus;
    case vk_oem_plus: return PcKey::equals;
    case vk_oem_4: return PcKey::left_bracket;
    case vk_oem_5: return PcKey::backslash;
    case vk_oem_6: return PcKey::right_bracket;
    case vk_space: return PcKey::space;
    default: return PcKey::other;
    }
}

PcKey pc_key(const VirtualKey& k, Modifiers m)
{
    if (k.vk >= vk_f1 && k.vk <= vk_f10) return function_key(1 + static_cast<int>(k.vk - vk_f1));
    if (k.vk == vk_f11) return PcKey::f11;
    if (k.vk == vk_f12) return PcKey::f12;
    for (const Cursor& c : kCursor)
        if (k.vk == c.vk) return c.key;
    switch (k.vk) {
    case vk_return: return PcKey::enter;
    case vk_escape: return PcKey::escape;
    case vk_back: return PcKey::backspace;
    case vk_tab: return PcKey::tab;
    // Windows gives Ctrl+Num Lock as the Pause key, and Ctrl+Pause as Cancel (the PC's Break).
    case vk_pause: return m.ctrl ? PcKey::num_lock : PcKey::pause;
    case vk_cancel: return PcKey::pause;
    case vk_numlock: return PcKey::num_lock;
    default: break;
    }
    return m.alt ? by_place(k.scan_code) : by_name(k.vk);
}

}  // namespace

KeyMeaning map_virtual_key(VirtualKey k, Modifiers m)
{
    const PcKey key = pc_key(k, m);
    if (const Hotkey hotkey = machine_hotkey(key, m); hotkey != Hotkey::none) return KeyMeaning::of(hotkey);
    // The keypad with Num Lock types its digits (Windows names them VK_NUMPAD0-9 then).
    if (k.vk >= vk_numpad0 && k.vk <= vk_divide) return KeyMeaning::text();
    const PcKeyCode code = pc_key_code(key, m);
    switch (code.kind) {
    case PcKeyCode::Kind::code: return KeyMeaning::of(code.key);
    case PcKeyCode::Kind::typed: return KeyMeaning::text();
    case PcKeyCode::Kind::nothing: break;
    }
    return {};
}

}  // namespace pc
