// Text drawn over the window's picture, never into the machine's screen: snapshots, traces
// and screenshots stay as the machine shows. A notice is a short line at the bottom left
// (where a screenshot went); a box is a few lines in the middle (the keys, on F1; help).
#pragma once

#include <string>
#include <vector>

#include "pc/render/presenter.h"

namespace pc {

// Where a notice of text goes on a window of that size: its bar at the bottom left.
Rect notice_area(int window_width, int window_height, const std::string& text);

// Draws text (code page 437 bytes) in its bar on target, which must hold the bar; what does
// not fit in the bar is cut off.
void draw_notice(const Target& target, const std::string& text);

// Where a box of lines goes on a window of that size: centred, cut to fit the window.
Rect text_box_area(int window_width, int window_height, const std::vector<std::string>& lines);

// Draws lines (code page 437 bytes) in their box on target, which must hold the box; what
// does not fit is cut off.
void draw_text_box(const Target& target, const std::vector<std::string>& lines);

// The lines of a box of paragraphs on a window that wide: each paragraph's words wrapped to
// as many columns as the box can have there, a word longer than that broken where it must.
std::vector<std::string> wrapped_lines(const std::vector<std::string>& paragraphs, int window_width);

}  // namespace pc
