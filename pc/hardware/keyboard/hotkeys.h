// The machine's own keys, which the program never sees: they belong to the window (or the
// page) that shows the machine, and every back end reads them alike. With them, the one
// list of the keys a person uses, which the help, the window's F1 overlay and the page show.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "pc/hardware/keyboard/pc_keyboard.h"

namespace pc {

enum class Hotkey {
    none,
    toggle_fullscreen,  // Alt+Enter
    screenshot,         // Ctrl+F5
    gif_recording,      // Ctrl+F6: starts or stops an animated GIF of the screen
    next_look,          // Ctrl+F7
    pause,              // Pause or Ctrl+Num Lock: the BIOS holds the program (no code)
    show_keys,          // F1 alone: the keys, over the picture (Shift, Ctrl, Alt+F1 are the PC's)
};

inline Hotkey machine_hotkey(PcKey key, Modifiers m)
{
    if (m.alt && key == PcKey::enter) return Hotkey::toggle_fullscreen;
    if (m.ctrl && key == PcKey::f5) return Hotkey::screenshot;
    if (m.ctrl && key == PcKey::f6) return Hotkey::gif_recording;
    if (m.ctrl && key == PcKey::f7) return Hotkey::next_look;
    // With Ctrl, the Pause key is Break, which is no hold.
    if ((key == PcKey::pause && !m.ctrl) || (key == PcKey::num_lock && m.ctrl)) return Hotkey::pause;
    if (key == PcKey::f1 && !m.shift && !m.ctrl && !m.alt) return Hotkey::show_keys;
    return Hotkey::none;
}

// Where a key does what it says.
enum class KeysOf { window, page };

struct KeyUse {
    const char* keys;  // as a person presses them: "Ctrl+F5"
    const char* what;  // what they do, short enough for a 320-pixel window
    bool in_window, in_page;
};

// Every key a person uses, in the order they are shown.
std::span<const KeyUse> key_uses();

// The keys of the window or the page as lines of text: the keys, then what they do, in
// columns.
std::vector<std::string> key_lines(KeysOf where);

}  // namespace pc
