#include "pc/backends/win32/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

using pc::Key;
using pc::VirtualKey;
using Result = pc::KeyMeaning;

Result ext(uint8_t scan) { return Result::of(Key::extended(scan)); }
Result chr(uint8_t code) { return Result::of(Key::character(code)); }
Result hot(pc::Hotkey h) { return Result::of(h); }
const Result text = Result::text();
const Result nothing{};

constexpr pc::Modifiers none{}, shift{.shift = true}, ctrl{.ctrl = true}, alt{.alt = true};

// The virtual-key codes and scan codes as Windows gives them on a US keyboard.
TEST(VirtualKeys, KeysGiveTheBiosCodes)
{
    struct Case {
        const char* name;
        VirtualKey key;
        pc::Modifiers mods;
        Result want;
    } cases[] = {
        // The cursor block (extended) and the keypad without Num Lock give the same.
        {"Up", {0x26, 72, true}, none, ext(72)},
        {"keypad 8, Num Lock off", {0x26, 72, false}, none, ext(72)},
        {"Home", {0x24, 71, true}, none, ext(71)},
        {"Page Down", {0x22, 81, true}, none, ext(81)},
        {"Delete", {0x2E, 83, true}, none, ext(83)},
        {"Ctrl+Left", {0x25, 75, true}, ctrl, ext(115)},
        {"keypad 8, Num Lock on", {0x68, 72, false}, none, text},
        {"keypad /", {0x6F, 53, true}, none, text},
        // Function keys, with their modifiers.
        {"F2", {0x71, 60, false}, none, ext(60)},
        {"F10", {0x79, 68, false}, none, ext(68)},
        {"Shift+F1", {0x70, 59, false}, shift, ext(84)},
        {"Alt+F10", {0x79, 68, false}, alt, ext(113)},
        {"F11", {0x7A, 87, false}, none, ext(133)},
        {"Ctrl+F12", {0x7B, 88, false}, ctrl, ext(138)},
        // Keys with a code of their own, and the characters that come with WM_CHAR.
        {"Enter", {0x0D, 28, false}, none, chr(13)},
        {"keypad Enter", {0x0D, 28, true}, none, chr(13)},
        {"Ctrl+Enter", {0x0D, 28, false}, ctrl, chr(10)},
        {"Esc", {0x1B, 1, false}, none, chr(27)},
        {"Backspace", {0x08, 14, false}, none, chr(8)},
        {"Tab", {0x09, 15, false}, none, chr(9)},
        {"Shift+Tab", {0x09, 15, false}, shift, ext(15)},
        {"a", {0x41, 30, false}, none, text},
        {"Shift+a", {0x41, 30, false}, shift, text},
        {"Ctrl+A", {0x41, 30, false}, ctrl, chr(1)},
        {"Ctrl+[", {0xDB, 26, false}, ctrl, chr(27)},
        {"Ctrl+2", {0x32, 3, false}, ctrl, ext(3)},
        // Alt reads letters by their place: the key a French keyboard calls Q is where A is.
        {"Alt+A", {0x41, 30, false}, alt, ext(30)},
        {"Alt+Q on AZERTY", {0x51, 30, false}, alt, ext(30)},
        {"Alt+1", {0x31, 2, false}, alt, ext(120)},
        {"Alt+=", {0xBB, 13, false}, alt, ext(131)},
        {"Shift alone", {0x10, 42, false}, shift, text},
        {"Alt+Home", {0x24, 71, true}, alt, nothing},
        // The machine's own keys.
        {"Alt+Enter", {0x0D, 28, false}, alt, hot(pc::Hotkey::toggle_fullscreen)},
        {"Ctrl+F5", {0x74, 63, false}, ctrl, hot(pc::Hotkey::screenshot)},
        {"Ctrl+F6", {0x75, 64, false}, ctrl, hot(pc::Hotkey::gif_recording)},
        {"Ctrl+F7", {0x76, 65, false}, ctrl, hot(pc::Hotkey::next_look)},
        {"Ctrl+F8", {0x77, 66, false}, ctrl, hot(pc::Hotkey::video_recording)},
        {"Pause", {0x13, 69, false}, none, hot(pc::Hotkey::pause)},
        {"F1", {0x70, 59, false}, none, hot(pc::Hotkey::show_keys)},
        // Windows gives Ctrl+Num Lock as Pause, and Ctrl+Pause as Cancel: the PC's Break.
        {"Ctrl+Num Lock", {0x13, 69, false}, ctrl, hot(pc::Hotkey::pause)},
        {"Ctrl+Pause", {0x03, 70, true}, ctrl, nothing},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::map_virtual_key(c.key, c.mods), c.want) << c.name;
}

}  // namespace
