/*
 * Checks how an SDL key press becomes a KeyMeaning, and how typed text becomes code page 437 keys.
 * The two paths complement each other: map_key_down answers with a code, a hotkey, nothing, or
 * just the text marker, and for that marker the character itself is expected from map_text.
 * text_counts decides by the modifiers held whether text is taken at all. The tests share only the
 * small helpers and constants at the top and keep no state between them.
 */
#include "pc/backends/sdl/key_map.h"

#include <gtest/gtest.h>

namespace {

using pc::Key;
using pc::KeyMeaning;

KeyMeaning ext(uint8_t scan) { return KeyMeaning::of(Key::extended(scan)); }
KeyMeaning chr(uint8_t code) { return KeyMeaning::of(Key::character(code)); }
KeyMeaning hot(pc::Hotkey h) { return KeyMeaning::of(h); }
// Expected when the press itself settles no code, as for a plain "a": the keyboard layout still
// has to decide the character.
const KeyMeaning text = KeyMeaning::text();
// A default-built KeyMeaning is what a press without effect must equal, such as Shift alone or
// Ctrl+Up.
const KeyMeaning nothing{};

// The function key rows pin both ends of each run of ten: F1 to F10 give 84 to 93 with Shift, 94
// to 103 with Ctrl and 104 to 113 with Alt. F11 and F12 lie outside the plain run, which ends at
// 68, and give 133 and 134. The Alt digits run in keyboard order, so 0 comes after 9: 120 for 1,
// 128 for 9, 129 for 0.
TEST(KeyMap, KeysGiveTheBiosCodes)
{
    struct Case {
        const char* name;
        // The key as the layout names it. It parts from the scancode only in the AZERTY row, where
        // "a" sits in the Q place: Alt then gives 16, the code of the place, and not the 30 of the
        // A place.
        SDL_Keycode sym;
        SDL_Scancode scancode;
        // SDL's modifier bits, lock states included. Left and right bits both occur among the
        // rows, so a mapping that looked at one side only would fail. KMOD_NUM matters for the
        // keypad: 8 is text with it, but Shift added to it brings back 72.
        uint16_t mod;
        KeyMeaning want;
    } cases[] = {
        // Keys without a character: 0, then the scan code.
        {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, ext(72)},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, ext(80)},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, ext(75)},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, ext(77)},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, ext(71)},
        {"End", SDLK_END, SDL_SCANCODE_END, 0, ext(79)},
        {"PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, ext(73)},
        {"PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, ext(81)},
        {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, ext(82)},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, ext(83)},
        {"F5", SDLK_F5, SDL_SCANCODE_F5, 0, ext(63)},
        {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, ext(68)},
        {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, ext(133)},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, ext(134)},
        {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, ext(84)},
        {"Shift+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_RSHIFT, ext(93)},
        {"Ctrl+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LCTRL, ext(94)},
        {"Ctrl+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL, ext(103)},
        {"Alt+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LALT, ext(104)},
        {"Alt+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, ext(113)},
        {"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, ext(115)},
        {"Ctrl+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RCTRL, ext(116)},
        {"Ctrl+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, ext(119)},
        {"Ctrl+End", SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL, ext(117)},
        {"Ctrl+PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL, ext(132)},
        {"Ctrl+PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, ext(118)},
        {"Ctrl+Up has no code", SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL, nothing},
        {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, ext(15)},
        {"Alt+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, ext(16)},
        {"Alt+W", SDLK_w, SDL_SCANCODE_W, KMOD_LALT, ext(17)},
        {"Alt+A", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, ext(30)},
        {"Alt+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LALT, ext(44)},
        {"Alt+M", SDLK_m, SDL_SCANCODE_M, KMOD_LALT, ext(50)},
        {"Alt+A on an AZERTY keyboard (key in the Q place)", SDLK_a, SDL_SCANCODE_Q, KMOD_LALT, ext(16)},
        {"Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, ext(120)},
        {"Alt+9", SDLK_9, SDL_SCANCODE_9, KMOD_LALT, ext(128)},
        {"Alt+0", SDLK_0, SDL_SCANCODE_0, KMOD_LALT, ext(129)},
        {"Ctrl+2 (NUL)", SDLK_2, SDL_SCANCODE_2, KMOD_LCTRL, ext(3)},
        // The keypad without Num Lock is the cursor block; with it (and no Shift) it types.
        {"Keypad 8", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, ext(72)},
        {"Keypad 1", SDLK_KP_1, SDL_SCANCODE_KP_1, 0, ext(79)},
        {"Keypad .", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, ext(83)},
        {"Keypad 8, Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, text},
        {"Keypad 8, Num Lock and Shift", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, ext(72)},
        // One code.
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, chr(13)},
        {"Keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, chr(13)},
        {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, chr(10)},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, chr(27)},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, chr(8)},
        {"Ctrl+Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, chr(127)},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, chr(9)},
        {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, chr(1)},
        {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, chr(3)},
        {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL, chr(26)},
        {"Ctrl+[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, chr(27)},
        // Characters come with the text event, the keyboard layout applied.
        {"a", SDLK_a, SDL_SCANCODE_A, 0, text},
        {"Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, text},
        {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, text},
        {"Keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, text},
        // Nothing on their own.
        {"Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, nothing},
        {"Ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, nothing},
        {"Alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, nothing},
        {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, nothing},
        {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0, nothing},
        // The machine's own keys.
        {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, hot(pc::Hotkey::toggle_fullscreen)},
        {"Ctrl+F5", SDLK_F5, SDL_SCANCODE_F5, KMOD_LCTRL, hot(pc::Hotkey::screenshot)},
        {"Ctrl+F6", SDLK_F6, SDL_SCANCODE_F6, KMOD_RCTRL, hot(pc::Hotkey::gif_recording)},
        {"Ctrl+F7", SDLK_F7, SDL_SCANCODE_F7, KMOD_RCTRL, hot(pc::Hotkey::next_look)},
        {"Ctrl+F8", SDLK_F8, SDL_SCANCODE_F8, KMOD_LCTRL, hot(pc::Hotkey::video_recording)},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, hot(pc::Hotkey::show_keys)},
        // The BIOS hold, which gives no code; Ctrl+Pause is Break, no hold.
        {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, hot(pc::Hotkey::pause)},
        {"Shift+Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LSHIFT, hot(pc::Hotkey::pause)},
        {"Ctrl+Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_RCTRL, hot(pc::Hotkey::pause)},
        {"Ctrl+Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, nothing},
    };
    // The parts are compared one by one, so a failure shows which of them differs; the row's name
    // tells the key.
    for (const auto& c : cases) {
        const KeyMeaning got = pc::map_key_down(c.sym, c.scancode, c.mod);
        // Cast to int, the enum values are compared and printed by gtest as plain numbers.
        EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.want.kind)) << c.name;
        EXPECT_EQ(static_cast<int>(got.hotkey), static_cast<int>(c.want.hotkey)) << c.name;
        EXPECT_EQ(got.key.count, c.want.key.count) << c.name;
        // EXPECT_EQ does not stop the test when the counts differ, so the loop is bounded by both
        // and reads only codes that the two keys have.
        for (int i = 0; i < got.key.count && i < c.want.key.count; ++i)
            EXPECT_EQ(int(got.key.codes[i]), int(c.want.key.codes[i])) << c.name << " code " << i;
    }
}

TEST(KeyMap, TextBecomesCodePage437Characters)
{
    // Flattens the keys of a UTF-8 string into a list of numbers, one for each key, so that a
    // whole string can be compared with its expected codes.
    auto codes = [](std::string_view utf8) {
        std::vector<int> out;
        for (const Key& k : pc::map_text(utf8)) {
            // Typed characters must be single-code keys. Only the first code is collected below,
            // so without this check a second one would go unnoticed.
            EXPECT_EQ(k.count, 1);
            out.push_back(k.codes[0]);
        }
        return out;
    };
    EXPECT_EQ(codes("q"), std::vector<int>{'q'});
    EXPECT_EQ(codes("Ab 1"), (std::vector<int>{'A', 'b', ' ', '1'}));
    // Two UTF-8 bytes make one character and so one key, 0x82; a byte-by-byte mapping would give
    // two.
    EXPECT_EQ(codes("\xC3\xA9"), std::vector<int>{0x82});                  // e acute
    EXPECT_EQ(codes("\xC2\xAB\xC2\xBB"), (std::vector<int>{0xAE, 0xAF}));  // << >>
    // A character outside the code page is dropped: the list is empty, with no substitute
    // character in it.
    EXPECT_EQ(codes("\xE2\x82\xAC"), std::vector<int>{});                  // the euro sign has no code
    // Shift and Num Lock only change which character is typed, so their text is taken. With Alt or
    // Ctrl the key press has already given the code (Alt+A is 30, Ctrl+A is 1), and taking text as
    // well could type a second key.
    EXPECT_TRUE(pc::text_counts(KMOD_LSHIFT | KMOD_NUM));
    EXPECT_FALSE(pc::text_counts(KMOD_LALT));
    EXPECT_FALSE(pc::text_counts(KMOD_RCTRL));
}

}  // namespace
