#include "pc/backends/web/page_key.h"

#include "pc/hardware/cp437.h"
#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/hardware/keyboard/pc_keyboard.h"

namespace pc {
namespace {

// The cursor block, and the keypad without Num Lock: the browser names those keys alike.
struct Cursor {
    std::string_view key;
    PcKey pc;
};
constexpr Cursor kCursor[] = {
    {"Home", PcKey::home},        {"ArrowUp", PcKey::up}, {"PageUp", PcKey::page_up}, {"ArrowLeft", PcKey::left},
    {"ArrowRight", PcKey::right}, {"End", PcKey::end},    {"ArrowDown", PcKey::down}, {"PageDown", PcKey::page_down},
    {"Insert", PcKey::insert},    {"Delete", PcKey::del},
};

// The keys Ctrl and Alt read by their place on the keyboard, by KeyboardEvent.code.
constexpr struct {
    std::string_view code;
    PcKey pc;
} kPlaces[] = {
    {"Minus", PcKey::minus},
    {"Equal", PcKey::equals},
    {"BracketLeft", PcKey::left_bracket},
    {"Backslash", PcKey::backslash},
    {"BracketRight", PcKey::right_bracket},
    {"Space", PcKey::space},
};

// "F7" to 7; 0 when key is not a function key F1-F12.
int function_key_number(std::string_view key)
{
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int n = 0;
    for (const char c : key.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 ? n : 0;
}

PcKey pc_key(std::string_view code, std::string_view key)
{
    if (const int f = function_key_number(key)) return function_key(f);
    for (const Cursor& c : kCursor)
        if (key == c.key) return c.pc;
    if (key == "Enter") return PcKey::enter;
    if (key == "Escape") return PcKey::escape;
    if (key == "Backspace") return PcKey::backspace;
    if (key == "Tab") return PcKey::tab;
    if (key == "Pause") return PcKey::pause;
    if (key == "NumLock") return PcKey::num_lock;
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return letter_key(code[3]);
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return digit_key(code[5] - '0');
    for (const auto& place : kPlaces)
        if (code == place.code) return place.pc;
    return PcKey::other;
}

// A key that types one character gives it, in code page 437, when the PC has it.
KeyMeaning typed(std::string_view key)
{
    const Utf8Step step = utf8_step(key);
    if (step.length == 0 || step.length != key.size() || !step.valid || step.code < 32 || step.code == 127) return {};
    if (const auto byte = unicode_to_cp437(step.code)) return KeyMeaning::of(Key::character(*byte));
    return {};
}

// The hotkeys that reach the program. The page's script keeps F1 and Alt+Enter for itself
// (its list of keys, its full screen), and the page has no GIF recording: those are keys.
bool page_reads(Hotkey hotkey)
{
    return hotkey == Hotkey::screenshot || hotkey == Hotkey::next_look || hotkey == Hotkey::pause;
}

}  // namespace

KeyMeaning map_page_key(std::string_view code, std::string_view key, int modifiers)
{
    if (modifiers & kPageMeta) return {};  // the system's and the browser's own keys
    const Modifiers m{.shift = (modifiers & kPageShift) != 0,
                      .ctrl = (modifiers & kPageCtrl) != 0,
                      .alt = (modifiers & kPageAlt) != 0};
    const PcKey pc = pc_key(code, key);
    if (const Hotkey hotkey = machine_hotkey(pc, m); page_reads(hotkey)) return KeyMeaning::of(hotkey);
    const PcKeyCode given = pc_key_code(pc, m);
    switch (given.kind) {
    case PcKeyCode::Kind::code: return KeyMeaning::of(given.key);
    case PcKeyCode::Kind::typed: return typed(key);
    case PcKeyCode::Kind::nothing: break;
    }
    return {};
}

}  // namespace pc
