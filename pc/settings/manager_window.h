// The X window a screensaver manager hands over to draw into, in place of a window of the
// program's own.
#pragma once

#include <cstdint>

namespace pc {

struct ManagerWindow {
    enum class Kind {
        none,  // a window of the program's own
        root,  // the screen's root window
        id,    // the window with this id
    };
    Kind kind = Kind::none;
    uint32_t id = 0;

    bool operator==(const ManagerWindow&) const = default;
};

}  // namespace pc
