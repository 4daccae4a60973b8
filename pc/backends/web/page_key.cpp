#include "pc/backends/web/page_key.h"

#include "pc/hardware/cp437.h"

namespace pc {
namespace {

PageKey give(Key key) { return PageKey{PageKeyAction::key, key}; }
PageKey scan(int code) { return give(Key::extended(static_cast<uint8_t>(code))); }
PageKey character(int code) { return give(Key::character(static_cast<uint8_t>(code))); }

// Scan codes of the cursor block, and of the keypad without Num Lock (the browser names
// those keys alike). Ctrl gives other codes for some of them, and none (0) for the rest.
struct Cursor {
    std::string_view key;
    int plain, with_ctrl;
};
constexpr Cursor kCursor[] = {
    {"Home", 71, 119},  {"ArrowUp", 72, 0},   {"PageUp", 73, 132},   {"ArrowLeft", 75, 115},
    {"ArrowRight", 77, 116}, {"End", 79, 117}, {"ArrowDown", 80, 0}, {"PageDown", 81, 118},
    {"Insert", 82, 0},  {"Delete", 83, 0},
};

// Alt with a letter gives the letter key's scan code, by its place on the keyboard.
constexpr std::string_view kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr int kLetterRowStart[] = {16, 30, 44};

int alt_letter_code(char letter)
{
    for (int row = 0; row < 3; ++row)
        if (const auto at = kLetterRows[row].find(letter); at != std::string_view::npos)
            return kLetterRowStart[row] + static_cast<int>(at);
    return 0;
}

// "KeyA" to 'A'; 0 when code is not a letter key.
char letter_of(std::string_view code)
{
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
    return 0;
}

// "Digit7" to 7; -1 when code is not a digit key of the main block.
int digit_of(std::string_view code)
{
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5] - '0';
    return -1;
}

// "F7" to 7; 0 when code is not a function key F1-F12.
int function_key(std::string_view key)
{
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int n = 0;
    for (const char c : key.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 ? n : 0;
}

}  // namespace

PageKey map_page_key(std::string_view code, std::string_view key, int modifiers)
{
    const bool shift = modifiers & kPageShift, ctrl = modifiers & kPageCtrl, alt = modifiers & kPageAlt;
    if (modifiers & kPageMeta) return {};  // the system's and the browser's own keys
    // With Ctrl, the Pause key is Break.
    if ((key == "Pause" && !ctrl) || (key == "NumLock" && ctrl)) return PageKey{PageKeyAction::pause, {}};
    if (const int f = function_key(key)) {
        if (ctrl && f == 5) return PageKey{PageKeyAction::screenshot, {}};
        if (ctrl && f == 7) return PageKey{PageKeyAction::next_look, {}};
        if (f <= 10) return scan((alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + f - 1);
        return scan((alt ? 139 : ctrl ? 137 : shift ? 135 : 133) + f - 11);
    }
    for (const Cursor& c : kCursor) {
        if (key != c.key) continue;
        if (alt) return {};
        if (ctrl) return c.with_ctrl ? scan(c.with_ctrl) : PageKey{};
        return scan(c.plain);
    }
    if (key == "Enter") return alt ? PageKey{} : character(ctrl ? 10 : 13);
    if (key == "Escape") return character(27);
    if (key == "Backspace") return character(ctrl ? 127 : 8);
    if (key == "Tab") {
        if (shift) return scan(15);
        return ctrl || alt ? PageKey{} : character(9);
    }
    if (alt) {
        if (const char letter = letter_of(code)) return scan(alt_letter_code(letter));
        const int digit = digit_of(code);
        if (digit >= 1) return scan(120 + digit - 1);
        if (digit == 0) return scan(129);
        if (code == "Minus") return scan(130);
        if (code == "Equal") return scan(131);
        return {};
    }
    if (ctrl) {
        if (const char letter = letter_of(code)) return character(letter - 'A' + 1);
        if (code == "BracketLeft") return character(27);
        if (code == "Backslash") return character(28);
        if (code == "BracketRight") return character(29);
        if (code == "Digit6") return character(30);
        if (code == "Minus") return character(31);
        if (code == "Space") return character(32);
        if (code == "Digit2") return scan(3);  // Ctrl+@: the NUL character, as 0 and 3
        return {};
    }
    // A key that types one character gives it, in code page 437, when the PC has it.
    const Utf8Step step = utf8_step(key);
    if (step.length == 0 || step.length != key.size() || !step.valid || step.code < 32 || step.code == 127)
        return {};
    if (const auto byte = unicode_to_cp437(step.code)) return character(*byte);
    return {};
}

}  // namespace pc
