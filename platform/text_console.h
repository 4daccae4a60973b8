// The text screen as DOS's console drives it, for a display that shows it: what the program
// writes to standard output, cleared when graphics end.
#pragma once

#include "platform/machine.h"
#include "platform/models/text_screen.h"

namespace pc {

struct TextConsole {
    TextScreen text;
    bool graphics_seen = false;

    // Leaving graphics mode sets the video mode back, which clears the text screen.
    void follow_mode(const Machine& m)
    {
        if (graphics_seen && !m.screen.active()) text.clear();
        graphics_seen = m.screen.active();
    }
};

}  // namespace pc
