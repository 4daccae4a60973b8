// The machine's own keys, which the program never sees: they belong to the window (or the
// page) that shows the machine, and every back end reads them alike. With them, the one
// list of the keys a person uses, which the help, the window's F1 overlay and the page show,
// each build only the keys that do something there; a hotkey's row in that list names the
// keys that give it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "pc/hardware/keyboard/pc_keyboard.h"
#include "util/build_info.h"

namespace pc {

enum class Hotkey {
    none,
    toggle_fullscreen,
    screenshot,
    gif_recording,    // starts or stops an animated GIF of the screen
    video_recording,  // starts or stops a video of the window, with its sound
    next_look,
    pause,      // the BIOS holds the program (no code)
    show_keys,  // the keys, over the picture
};

// What a hotkey asks of a modifier: held, not held, or either.
enum class Held { either, yes, no };

// One key that gives a hotkey, with the modifiers it asks for.
struct HotkeyPress {
    PcKey key = PcKey::other;  // other: no press
    Held shift = Held::either, ctrl = Held::either, alt = Held::either;
};

struct KeyUse {
    const char* keys;                       // as a person presses them: "Ctrl+F5"
    const char* what;                       // what they do, short enough for a 320-pixel window
    bool in_window = true, in_page = true;  // where it is shown
    bool makes_a_gif = false;               // shown only by builds that make GIF files
    bool makes_a_video = false;             // shown only by builds that make videos
    bool gamepad = false;                   // shown only by builds that read game controllers
    Hotkey hotkey = Hotkey::none;           // the machine's key this row is, if it is one
    HotkeyPress presses[2] = {};            // the keys that give it
};

// Every key a person uses, in the order they are shown.
std::span<const KeyUse> key_uses();

// Whether build shows the key: in its window (the page's build: in the page), and only where
// it makes what the key makes.
bool key_shown(const KeyUse& use, const BuildFacts& build);

// The hotkey a key gives with these modifiers, or none.
Hotkey machine_hotkey(PcKey key, Modifiers m);

// The keys that build shows as lines of text: the keys, then what they do, in columns.
std::vector<std::string> key_lines(const BuildFacts& build = kThisBuild);

}  // namespace pc
