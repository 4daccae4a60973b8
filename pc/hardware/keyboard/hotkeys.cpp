/*
 * Keeps one table of keys with a flag for the window and one for the page, and formats the rows
 * that apply as two text columns.
 */
#include "pc/hardware/keyboard/hotkeys.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr KeyUse kKeyUses[] = {
    {"any key", "starts play, and ends it", true, true},
    {"Pause", "holds the run until a key", true, true},
    {"Alt+Enter", "full screen on and off", true, true},
    {"Ctrl+F5", "saves a screenshot", true, true},
    {"Ctrl+F6", "starts and stops a GIF", true, false},
    {"Ctrl+F7", "shows the next look", true, true},
    {"F1", "shows these keys", true, true},
    {"Tab, Esc", "leave the screen for the buttons", false, true},
};

}  // namespace

std::span<const KeyUse> key_uses() { return kKeyUses; }

std::vector<std::string> key_lines(KeysOf where)
{
    std::size_t width = 0;
    // Measures the rows left out below too, so both lists align alike: the longest, Alt+Enter, has
    // 9 characters, which starts the second column after 11.
    for (const KeyUse& k : kKeyUses) width = std::max(width, std::strlen(k.keys));
    std::vector<std::string> lines;
    for (const KeyUse& k : kKeyUses) {
        if (!(where == KeysOf::window ? k.in_window : k.in_page)) continue;
        std::string line = k.keys;
        line.resize(width + 2, ' ');
        lines.push_back(line + k.what);
    }
    return lines;
}

}  // namespace pc
