// The window's overlay (the keys and the notice) drawn over its picture, for the windows
// that draw it whole and for those that draw a band at a time.
#pragma once

#include <vector>

#include "pc/render/overlay.h"
#include "pc/render/presenter.h"
#include "util/rect.h"

namespace pc {

// Where the keys and the notice stand on a window of that size; empty where none is shown.
struct OverlayAreas {
    Rect keys, notice;
};
OverlayAreas overlay_areas(const Overlay& overlay, int window_width, int window_height);

// Draws the keys and the notice over the picture in target, the whole window, and adds
// where they went to changed.
void draw_overlay(const Overlay& overlay, const Target& target, std::vector<Rect>& changed);

}  // namespace pc
