// The machine's own keys, which the program never sees: they belong to the window (or the
// page) that shows the machine, and every back end reads them alike.
#pragma once

#include "pc/hardware/keyboard/pc_keyboard.h"

namespace pc {

enum class Hotkey {
    none,
    toggle_fullscreen,  // Alt+Enter
    screenshot,         // Ctrl+F5
    gif_recording,      // Ctrl+F6: starts or stops an animated GIF of the screen
    next_look,          // Ctrl+F7
    pause,              // Pause or Ctrl+Num Lock: the BIOS holds the program (no code)
};

inline Hotkey machine_hotkey(PcKey key, Modifiers m)
{
    if (m.alt && key == PcKey::enter) return Hotkey::toggle_fullscreen;
    if (m.ctrl && key == PcKey::f5) return Hotkey::screenshot;
    if (m.ctrl && key == PcKey::f6) return Hotkey::gif_recording;
    if (m.ctrl && key == PcKey::f7) return Hotkey::next_look;
    // With Ctrl, the Pause key is Break, which is no hold.
    if ((key == PcKey::pause && !m.ctrl) || (key == PcKey::num_lock && m.ctrl)) return Hotkey::pause;
    return Hotkey::none;
}

}  // namespace pc
