// The machine's screen, keyboard and speaker in a web page: a canvas that shows the text
// screen or the graphics mode, whichever is on, the page's keys and taps, and its sound.
#pragma once

#include <memory>
#include <string>

#include "pc/machine/display.h"

namespace pc {

struct Machine;

std::unique_ptr<Display> open_page_display(Machine& machine, std::string& error);

// Shows text alone on the page's text screen, for a program that cannot start.
void show_page_message(const std::string& text);

}  // namespace pc
