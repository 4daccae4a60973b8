/*
 * Keeps one table of keys that serves both for help and for recognising hotkeys. A key press is
 * matched against the presses in each row, while the help text filters the same rows by what a
 * build can do and where it shows the machine. Nothing here changes after compilation, so the
 * functions share no mutable state.
 */
#include "pc/hardware/keyboard/hotkeys.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr HotkeyPress with_ctrl(PcKey key) { return HotkeyPress{.key = key, .ctrl = Held::yes}; }

// A new hotkey is a row here, and a case where the windows do what it says.
constexpr KeyUse kKeyUses[] = {
    {.keys = "any key", .what = "starts play, and ends it"},
    {.keys = "gamepad", .what = "any button is a key", .gamepad = true},
    // With Ctrl, the Pause key is Break, which is no hold.
    {.keys = "Pause",
     .what = "holds the run until a key",
     .hotkey = Hotkey::pause,
     .presses = {{.key = PcKey::pause, .ctrl = Held::no}, with_ctrl(PcKey::num_lock)}},
    {.keys = "Alt+Enter",
     .what = "full screen on and off",
     .hotkey = Hotkey::toggle_fullscreen,
     .presses = {{.key = PcKey::enter, .alt = Held::yes}}},
    {.keys = "Ctrl+F5", .what = "saves a screenshot", .hotkey = Hotkey::screenshot, .presses = {with_ctrl(PcKey::f5)}},
    {.keys = "Ctrl+F6",
     .what = "starts and stops a GIF",
     .makes_a_gif = true,
     .hotkey = Hotkey::gif_recording,
     .presses = {with_ctrl(PcKey::f6)}},
    {.keys = "Ctrl+F7", .what = "shows the next look", .hotkey = Hotkey::next_look, .presses = {with_ctrl(PcKey::f7)}},
    {.keys = "Ctrl+F8",
     .what = "starts and stops a video",
     .makes_a_video = true,
     .hotkey = Hotkey::video_recording,
     .presses = {with_ctrl(PcKey::f8)}},
    // F1 alone: Shift, Ctrl and Alt+F1 are the PC's.
    {.keys = "F1",
     .what = "shows these keys",
     .hotkey = Hotkey::show_keys,
     .presses = {{.key = PcKey::f1, .shift = Held::no, .ctrl = Held::no, .alt = Held::no}}},
    {.keys = "Tab, Esc", .what = "leave the screen for the buttons", .in_window = false},
};

bool fits(Held asked, bool held) { return asked == Held::either || (asked == Held::yes) == held; }

// A row with fewer than two presses leaves a slot at PcKey::other. Without the first test, a key
// the host maps to other would match such a slot, whose modifiers are all either, and toggle the
// full screen.
bool gives(const HotkeyPress& press, PcKey key, Modifiers m)
{
    return press.key != PcKey::other && press.key == key && fits(press.shift, m.shift) && fits(press.ctrl, m.ctrl) &&
           fits(press.alt, m.alt);
}

}  // namespace

std::span<const KeyUse> key_uses() { return kKeyUses; }

bool key_shown(const KeyUse& use, const BuildFacts& build)
{
    if (use.makes_a_gif && !build.makes_gifs) return false;
    if (use.makes_a_video && !build.makes_videos) return false;
    if (use.gamepad && !build.reads_gamepads) return false;
    // The web build asks in_page alone, so the Tab, Esc row appears there and in no window.
    return build.platform == Platform::web ? use.in_page : use.in_window;
}

// The first matching row wins. A modifier the row leaves at either is ignored, so Ctrl+Shift+F5
// still gives the screenshot, while Shift+F1 gives none because the F1 row asks for no Shift.
Hotkey machine_hotkey(PcKey key, Modifiers m)
{
    for (const KeyUse& use : kKeyUses)
        for (const HotkeyPress& press : use.presses)
            if (use.hotkey != Hotkey::none && gives(press, key, m)) return use.hotkey;
    return Hotkey::none;
}

std::vector<std::string> key_lines(const BuildFacts& build)
{
    std::size_t width = 0;
    // Measured over hidden rows too, so the columns stand alike in every build: the longest name,
    // Alt+Enter, has 9 characters, and each description starts after 11.
    for (const KeyUse& k : kKeyUses) width = std::max(width, std::strlen(k.keys));
    std::vector<std::string> lines;
    for (const KeyUse& k : kKeyUses) {
        if (!key_shown(k, build)) continue;
        std::string line = k.keys;
        line.resize(width + 2, ' ');
        lines.push_back(line + k.what);
    }
    return lines;
}

}  // namespace pc
