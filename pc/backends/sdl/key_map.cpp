#include "pc/backends/sdl/key_map.h"

#include "pc/hardware/cp437.h"

namespace pc {
namespace {

KeyResult give(Key key) { return KeyResult{KeyAction::key, key}; }
KeyResult scan(uint8_t code) { return give(Key::extended(code)); }
KeyResult character(uint8_t code) { return give(Key::character(code)); }
constexpr KeyResult kNothing{};
constexpr KeyResult kText{KeyAction::text, {}};

// Scan codes of the cursor block and of the keypad without Num Lock. Ctrl gives other codes
// for some of them, and none (0) for the rest.
struct Cursor {
    SDL_Keycode sym, keypad;
    uint8_t plain, with_ctrl;
};
constexpr Cursor kCursor[] = {
    {SDLK_HOME, SDLK_KP_7, 71, 119},     {SDLK_UP, SDLK_KP_8, 72, 0},       {SDLK_PAGEUP, SDLK_KP_9, 73, 132},
    {SDLK_LEFT, SDLK_KP_4, 75, 115},     {SDLK_RIGHT, SDLK_KP_6, 77, 116},  {SDLK_END, SDLK_KP_1, 79, 117},
    {SDLK_DOWN, SDLK_KP_2, 80, 0},       {SDLK_PAGEDOWN, SDLK_KP_3, 81, 118}, {SDLK_INSERT, SDLK_KP_0, 82, 0},
    {SDLK_DELETE, SDLK_KP_PERIOD, 83, 0},
};

// Alt with a letter gives the letter key's scan code, by its place on the keyboard.
constexpr struct {
    SDL_Scancode key;
    uint8_t code;
} kAltLetters[] = {
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19}, {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23}, {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33}, {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37}, {SDL_SCANCODE_L, 38}, {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47}, {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
};

}  // namespace

KeyResult map_key_down(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod)
{
    const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
    const bool num_lock = mod & KMOD_NUM;

    if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) return KeyResult{KeyAction::toggle_fullscreen, {}};
    if (ctrl && sym == SDLK_F5) return KeyResult{KeyAction::screenshot, {}};
    if (ctrl && sym == SDLK_F6) return KeyResult{KeyAction::gif_recording, {}};
    // With Ctrl, the Pause key is Break, which is no hold.
    if ((sym == SDLK_PAUSE && !ctrl) || (sym == SDLK_NUMLOCKCLEAR && ctrl)) return KeyResult{KeyAction::pause, {}};
    if (ctrl && sym == SDLK_F7) return KeyResult{KeyAction::next_look, {}};

    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        const auto n = static_cast<uint8_t>(sym - SDLK_F1);
        return scan(static_cast<uint8_t>((alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + n));
    }
    if (sym == SDLK_F11 || sym == SDLK_F12) {
        const uint8_t n = sym == SDLK_F12 ? 1 : 0;
        return scan(static_cast<uint8_t>((alt ? 139 : ctrl ? 137 : shift ? 135 : 133) + n));
    }
    for (const Cursor& c : kCursor) {
        // The keypad moves the cursor without Num Lock, or with it and Shift; else it types.
        const bool keypad = sym == c.keypad;
        if (sym != c.sym && !keypad) continue;
        if (keypad && num_lock && !shift) return kText;
        if (alt) return kNothing;
        if (ctrl) return c.with_ctrl ? scan(c.with_ctrl) : kNothing;
        return scan(c.plain);
    }

    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return character(ctrl ? 10 : 13);
    case SDLK_ESCAPE: return character(27);
    case SDLK_BACKSPACE: return character(ctrl ? 127 : 8);
    case SDLK_TAB:
        if (shift) return scan(15);
        return ctrl || alt ? kNothing : character(9);
    default: break;
    }

    if (alt) {
        for (const auto& a : kAltLetters)
            if (a.key == scancode) return scan(a.code);
        if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
            return scan(static_cast<uint8_t>(120 + (scancode - SDL_SCANCODE_1)));
        if (scancode == SDL_SCANCODE_0) return scan(129);
        if (scancode == SDL_SCANCODE_MINUS) return scan(130);
        if (scancode == SDL_SCANCODE_EQUALS) return scan(131);
        return kNothing;
    }
    if (ctrl) {
        if (sym >= SDLK_a && sym <= SDLK_z) return character(static_cast<uint8_t>(sym - SDLK_a + 1));
        switch (sym) {
        case SDLK_LEFTBRACKET: return character(27);
        case SDLK_BACKSLASH: return character(28);
        case SDLK_RIGHTBRACKET: return character(29);
        case SDLK_6: return character(30);
        case SDLK_MINUS: return character(31);
        case SDLK_SPACE: return character(32);
        case SDLK_2: return scan(3);  // Ctrl+@: the NUL character, as 0 and 3
        default: return kNothing;
        }
    }
    // Keys that type a character send it as text, with the keyboard layout applied.
    if (sym >= 32 && sym < 127) return kText;
    switch (sym) {
    case SDLK_KP_DIVIDE:
    case SDLK_KP_MULTIPLY:
    case SDLK_KP_MINUS:
    case SDLK_KP_PLUS:
    case SDLK_KP_5:
        return kText;
    default:
        break;
    }
    // Anything else with a character of its own (letters of other layouts) types it too.
    if (!(sym & SDLK_SCANCODE_MASK)) return kText;
    return kNothing;
}

std::vector<Key> map_text(std::string_view utf8)
{
    std::vector<Key> keys;
    while (!utf8.empty()) {
        const Utf8Step step = utf8_step(utf8);
        if (step.length == 0) break;  // a character cut short
        utf8.remove_prefix(step.length);
        if (!step.valid || step.code < 32 || step.code == 127) continue;
        if (const auto byte = unicode_to_cp437(step.code)) keys.push_back(Key::character(*byte));
    }
    return keys;
}

}  // namespace pc
