// A short line of text drawn over the window's picture (where a screenshot went), never
// into the machine's screen: snapshots, traces and screenshots stay as the machine shows.
#pragma once

#include <string>

#include "pc/render/presenter.h"

namespace pc {

// Where a notice of text goes on a window of that size: its bar at the bottom left.
Rect notice_area(int window_width, int window_height, const std::string& text);

// Draws text (code page 437 bytes) in its bar on target, which must hold the bar; what does
// not fit in the bar is cut off.
void draw_notice(const Target& target, const std::string& text);

}  // namespace pc
