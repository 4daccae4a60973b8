// The window's overlay (the help, the keys and the notice) drawn over its picture, for the
// windows that draw it whole and for those that draw a band at a time.
#pragma once

#include <vector>

#include "pc/render/overlay.h"
#include "pc/render/presenter.h"
#include "util/rect.h"

namespace pc {

// Where the help, the keys and the notice stand on a window of that size; empty where none
// is shown.
struct OverlayAreas {
    Rect help, keys, notice;
};
OverlayAreas overlay_areas(const Overlay& overlay, int window_width, int window_height);

// The rectangles the overlay covers, those that overlap joined into one, so that each part
// lies whole inside one of them.
std::vector<Rect> overlay_rects(const OverlayAreas& areas);

// Draws each part of the overlay whose area lies whole inside band into target (which holds
// band, of a window of target's size): the help, the keys over it, the notice over both.
void draw_overlay_within(const Overlay& overlay, const OverlayAreas& areas, const Target& target, const Rect& band);

// Draws the overlay over the picture in target, the whole window, and adds where it went to
// changed.
void draw_overlay(const Overlay& overlay, const Target& target, std::vector<Rect>& changed);

}  // namespace pc
