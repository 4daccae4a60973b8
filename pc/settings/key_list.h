// The keys that belong to the window or the page rather than to the program, as a person
// reads them: one list for everything that tells them (the help, the window's F1 keys, the
// web page's list of keys), each key marked with where it works.
#pragma once

#include <string_view>

namespace pc {

struct KeyHelp {
    std::string_view keys;  // as typed: "Ctrl+F5"
    std::string_view does;  // what it does, in a few words
    bool window;            // the window has it
    bool page;              // the web page has it
};

inline constexpr KeyHelp kKeyList[] = {
    {"Any key", "start, and stop play", true, true},
    {"Pause", "hold the program until the next key", true, true},
    {"Alt+Enter", "full screen on and off", true, true},
    {"Ctrl+F5", "screenshot", true, true},
    {"Ctrl+F6", "start or stop a GIF recording", true, false},
    {"Ctrl+F7", "next look", true, true},
    {"F1", "these keys", true, true},
    {"Tab, Escape", "leave the screen for the page's controls", false, true},
};

}  // namespace pc
