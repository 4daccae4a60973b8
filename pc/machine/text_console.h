// The text screen as DOS's console drives it, for a display that shows it: what the program
// writes to standard output, cleared when graphics end.
#pragma once

#include <memory>
#include <string_view>

#include "pc/hardware/video/text_screen.h"
#include "pc/machine/machine.h"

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

    // A console that all the program writes to standard output reaches from now on. The
    // machine's text sink shares it, and may outlive the display that holds it.
    static std::shared_ptr<TextConsole> attach(Machine& m)
    {
        auto console = std::make_shared<TextConsole>();
        console->follow_mode(m);
        Machine* mp = &m;
        m.console.text_sinks.push_back([console, mp](std::string_view bytes) {
            console->follow_mode(*mp);
            console->text.write(bytes);
        });
        return console;
    }
};

}  // namespace pc
