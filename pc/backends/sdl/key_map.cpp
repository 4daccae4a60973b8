/*
 * Turns SDL's key events into what the emulated keyboard works with: a hotkey of the machine, a
 * key code, text still to come, or nothing. map_key_down first settles which PC key was meant,
 * then asks in a fixed order whether it is a hotkey, a keypad digit or a key with a code, and the
 * first that applies wins. Where it answers text, the character itself arrives separately with the
 * text-input event, which map_text turns into code page 437 keys. No state is kept between calls.
 */
#include "pc/backends/sdl/key_map.h"

#include "pc/hardware/cp437.h"
#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/hardware/keyboard/pc_keyboard.h"

namespace pc {
namespace {

constexpr KeyMeaning kNothing{};
constexpr KeyMeaning kText = KeyMeaning::text();

// The cursor block, and the keypad keys that move the cursor without Num Lock.
struct Cursor {
    SDL_Keycode sym, keypad;
    PcKey key;
};
constexpr Cursor kCursor[] = {
    {SDLK_HOME, SDLK_KP_7, PcKey::home},      {SDLK_UP, SDLK_KP_8, PcKey::up},
    {SDLK_PAGEUP, SDLK_KP_9, PcKey::page_up}, {SDLK_LEFT, SDLK_KP_4, PcKey::left},
    {SDLK_RIGHT, SDLK_KP_6, PcKey::right},    {SDLK_END, SDLK_KP_1, PcKey::end},
    {SDLK_DOWN, SDLK_KP_2, PcKey::down},      {SDLK_PAGEDOWN, SDLK_KP_3, PcKey::page_down},
    {SDLK_INSERT, SDLK_KP_0, PcKey::insert},  {SDLK_DELETE, SDLK_KP_PERIOD, PcKey::del},
};

// Alt reads letters and digits by their place on the keyboard.
PcKey by_place(SDL_Scancode scancode)
{
    // SDL numbers these scancodes by the US layout, in alphabetical order. On a French keyboard
    // the key that types A has SDL_SCANCODE_Q, so with Alt it counts as Q.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return letter_key(static_cast<char>('A' + (scancode - SDL_SCANCODE_A)));
    // SDL's digit scancodes run from 1 to 9 with 0 after them, so 0 needs its own test.
    // SDL_SCANCODE_5 gives 1 + 4 = 5.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return digit_key(1 + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0) return digit_key(0);
    if (scancode == SDL_SCANCODE_MINUS) return PcKey::minus;
    if (scancode == SDL_SCANCODE_EQUALS) return PcKey::equals;
    return PcKey::other;
}

// Ctrl reads them as the layout names them.
PcKey by_name(SDL_Keycode sym)
{
    // SDL's letter keycodes are the lower-case ASCII codes, with or without Shift: SDLK_c gives
    // 'A' + 2 = 'C'.
    if (sym >= SDLK_a && sym <= SDLK_z) return letter_key(static_cast<char>('A' + (sym - SDLK_a)));
    if (sym >= SDLK_0 && sym <= SDLK_9) return digit_key(static_cast<int>(sym - SDLK_0));
    switch (sym) {
    case SDLK_MINUS: return PcKey::minus;
    case SDLK_EQUALS: return PcKey::equals;
    case SDLK_LEFTBRACKET: return PcKey::left_bracket;
    case SDLK_BACKSLASH: return PcKey::backslash;
    case SDLK_RIGHTBRACKET: return PcKey::right_bracket;
    case SDLK_SPACE: return PcKey::space;
    default: return PcKey::other;
    }
}

PcKey pc_key(SDL_Keycode sym, SDL_Scancode scancode, bool alt)
{
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return function_key(1 + static_cast<int>(sym - SDLK_F1));
    if (sym == SDLK_F11) return PcKey::f11;
    if (sym == SDLK_F12) return PcKey::f12;
    // A keypad key is named as its cursor key here whatever Num Lock says; map_key_down looks at
    // Num Lock afterwards.
    for (const Cursor& c : kCursor)
        if (sym == c.sym || sym == c.keypad) return c.key;
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return PcKey::enter;
    case SDLK_ESCAPE: return PcKey::escape;
    case SDLK_BACKSPACE: return PcKey::backspace;
    case SDLK_TAB: return PcKey::tab;
    case SDLK_PAUSE: return PcKey::pause;
    case SDLK_NUMLOCKCLEAR: return PcKey::num_lock;
    default: break;
    }
    // What is left depends on the layout. With Ctrl and Alt both held, Alt decides and the key is
    // read by its place.
    return alt ? by_place(scancode) : by_name(sym);
}

// With Num Lock on, keypad 7 is answered as text and its digit comes by text input; with Shift
// held too it goes on as PcKey::home.
bool moves_the_cursor_unlocked(SDL_Keycode sym)
{
    for (const Cursor& c : kCursor)
        if (sym == c.keypad) return true;
    return false;
}

// Keys that type a character send it as text, with the keyboard layout applied.
KeyMeaning typed(SDL_Keycode sym)
{
    if (sym >= 32 && sym < 127) return kText;
    switch (sym) {
    case SDLK_KP_DIVIDE:
    case SDLK_KP_MULTIPLY:
    case SDLK_KP_MINUS:
    case SDLK_KP_PLUS:
    case SDLK_KP_5: return kText;
    default: break;
    }
    // Anything else with a character of its own (letters of other layouts) types it too.
    if (!(sym & SDLK_SCANCODE_MASK)) return kText;
    return kNothing;
}

}  // namespace

KeyMeaning map_key_down(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod)
{
    const Modifiers m{.shift = (mod & KMOD_SHIFT) != 0, .ctrl = (mod & KMOD_CTRL) != 0, .alt = (mod & KMOD_ALT) != 0};
    // The hotkey test comes before the Num Lock rule, so a hotkey on a keypad key works with Num
    // Lock on as well.
    const PcKey key = pc_key(sym, scancode, m.alt);
    if (const Hotkey hotkey = machine_hotkey(key, m); hotkey != Hotkey::none) return KeyMeaning::of(hotkey);
    // The keypad moves the cursor without Num Lock, or with it and Shift; else it types.
    if (moves_the_cursor_unlocked(sym) && (mod & KMOD_NUM) && !m.shift) return kText;
    const PcKeyCode code = pc_key_code(key, m);
    switch (code.kind) {
    case PcKeyCode::Kind::code: return KeyMeaning::of(code.key);
    case PcKeyCode::Kind::typed: return typed(sym);
    case PcKeyCode::Kind::nothing: break;
    }
    return kNothing;
}

// Num Lock is in this list although pc_key names it too; the two functions answer independently of
// each other.
bool is_modifier(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
    }
}

std::vector<Key> map_text(std::string_view utf8)
{
    std::vector<Key> keys;
    while (!utf8.empty()) {
        const Utf8Step step = utf8_step(utf8);
        if (step.length == 0) break;  // a character cut short
        // Taken off before the checks, so an invalid or unwanted character is skipped and the loop
        // still moves on.
        utf8.remove_prefix(step.length);
        // Control characters are dropped: Enter, Tab and the like have already been named as keys
        // in pc_key. Of the rest, é gives the single byte 0x82, while € is not in the code page
        // and gives nothing.
        if (!step.valid || step.code < 32 || step.code == 127) continue;
        if (const auto byte = unicode_to_cp437(step.code)) keys.push_back(Key::character(*byte));
    }
    return keys;
}

}  // namespace pc
