// No window: waits sleep on the clock and on the terminal's input.
#pragma once

#include <memory>

#include "pc/machine/display.h"

namespace pc {

std::unique_ptr<Display> make_headless_display();

}  // namespace pc
