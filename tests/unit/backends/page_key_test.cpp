#include "pc/backends/web/page_key.h"

#include <gtest/gtest.h>

namespace {

using pc::Key;
using pc::KeyMeaning;

KeyMeaning ext(uint8_t scan) { return KeyMeaning::of(Key::extended(scan)); }
KeyMeaning chr(uint8_t code) { return KeyMeaning::of(Key::character(code)); }
KeyMeaning hot(pc::Hotkey h) { return KeyMeaning::of(h); }
const KeyMeaning nothing{};

constexpr int shift = pc::kPageShift, ctrl = pc::kPageCtrl, alt = pc::kPageAlt, meta = pc::kPageMeta;

TEST(PageKey, KeysGiveTheWindowsBiosCodes)
{
    struct Case {
        const char* code;
        const char* key;
        int modifiers;
        KeyMeaning want;
    } cases[] = {
        // Cursor keys, and the keypad without Num Lock, which the browser names alike.
        {"ArrowUp", "ArrowUp", 0, ext(72)},
        {"ArrowDown", "ArrowDown", 0, ext(80)},
        {"ArrowLeft", "ArrowLeft", 0, ext(75)},
        {"ArrowRight", "ArrowRight", 0, ext(77)},
        {"Numpad8", "ArrowUp", 0, ext(72)},
        {"Home", "Home", 0, ext(71)},
        {"PageUp", "PageUp", 0, ext(73)},
        {"End", "End", 0, ext(79)},
        {"PageDown", "PageDown", 0, ext(81)},
        {"Insert", "Insert", 0, ext(82)},
        {"Delete", "Delete", 0, ext(83)},
        {"NumpadDecimal", "Delete", 0, ext(83)},
        {"Home", "Home", ctrl, ext(119)},
        {"ArrowLeft", "ArrowLeft", ctrl, ext(115)},
        {"PageDown", "PageDown", ctrl, ext(118)},
        {"ArrowUp", "ArrowUp", ctrl, nothing},
        {"ArrowUp", "ArrowUp", alt, nothing},
        // The keypad with Num Lock types its digit.
        {"Numpad8", "8", 0, chr('8')},
        // Function keys, alone and with Shift, Ctrl or Alt.
        {"F1", "F1", 0, ext(59)},
        {"F10", "F10", 0, ext(68)},
        {"F1", "F1", shift, ext(84)},
        {"F1", "F1", ctrl, ext(94)},
        {"F1", "F1", alt, ext(104)},
        {"F11", "F11", 0, ext(133)},
        {"F12", "F12", 0, ext(134)},
        {"F12", "F12", alt, ext(140)},
        {"F5", "F5", ctrl, hot(pc::Hotkey::screenshot)},
        {"F7", "F7", ctrl, hot(pc::Hotkey::next_look)},
        {"F7", "F7", 0, ext(65)},
        // Pause holds the program; with Ctrl it is Break, which gives nothing here.
        {"Pause", "Pause", 0, hot(pc::Hotkey::pause)},
        {"NumLock", "NumLock", ctrl, hot(pc::Hotkey::pause)},
        {"Pause", "Pause", ctrl, nothing},
        {"NumLock", "NumLock", 0, nothing},
        // Control keys.
        {"Enter", "Enter", 0, chr(13)},
        {"NumpadEnter", "Enter", 0, chr(13)},
        {"Enter", "Enter", ctrl, chr(10)},
        {"Escape", "Escape", 0, chr(27)},
        {"Backspace", "Backspace", 0, chr(8)},
        {"Backspace", "Backspace", ctrl, chr(127)},
        {"Tab", "Tab", 0, chr(9)},
        {"Tab", "Tab", shift, ext(15)},
        {"Tab", "Tab", ctrl, nothing},
        // Characters as typed, in code page 437.
        {"KeyA", "a", 0, chr('a')},
        {"KeyA", "A", shift, chr('A')},
        {"Space", " ", 0, chr(' ')},
        {"Digit7", "/", shift, chr('/')},
        {"Quote", "\xC3\xA9", 0, chr(0x82)},            // é
        {"KeyE", "\xE2\x82\xAC", alt | ctrl, ext(18)},  // AltGr: the letter's Alt code, as the window gives
        {"KeyE", "\xE2\x82\xAC", 0, nothing},           // € is not in code page 437
        // Ctrl with a letter gives its control code; Alt its scan code.
        {"KeyC", "c", ctrl, chr(3)},
        {"KeyZ", "z", ctrl, chr(26)},
        {"BracketLeft", "[", ctrl, chr(27)},
        {"Digit6", "6", ctrl, chr(30)},
        {"Digit2", "2", ctrl, ext(3)},
        {"KeyQ", "q", alt, ext(16)},
        {"KeyA", "a", alt, ext(30)},
        {"KeyM", "m", alt, ext(50)},
        {"Digit1", "1", alt, ext(120)},
        {"Digit0", "0", alt, ext(129)},
        {"Equal", "=", alt, ext(131)},
        // Keys with nothing for the PC: modifiers alone, the system's own keys.
        {"ShiftLeft", "Shift", shift, nothing},
        {"CapsLock", "CapsLock", 0, nothing},
        {"KeyA", "a", meta, nothing},
        {"F13", "F13", 0, nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::map_page_key(c.code, c.key, c.modifiers), c.want) << c.code << " " << c.key << " " << c.modifiers;
}

}  // namespace
