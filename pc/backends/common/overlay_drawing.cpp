/*
 * Works out where the help, the keys and the notice stand, and draws them over the picture.
 * overlay_areas() comes first and leaves a part with no text empty; the joining and the drawing
 * both skip empty areas. draw_overlay() runs the whole chain with the full window as its band.
 */
#include "pc/backends/common/overlay_drawing.h"

#include "pc/render/notice.h"

namespace pc {
namespace {

// The comparisons are strict, so boxes that only share an edge, such as x 0 to 10 and x 10 to 20,
// stay apart.
bool overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

OverlayAreas overlay_areas(const Overlay& overlay, int window_width, int window_height)
{
    OverlayAreas areas;
    if (!overlay.help().empty())
        areas.help = text_box_area(window_width, window_height, wrapped_lines(overlay.help(), window_width));
    if (!overlay.keys().empty()) areas.keys = text_box_area(window_width, window_height, overlay.keys());
    if (!overlay.notice().empty()) areas.notice = notice_area(window_width, window_height, overlay.notice());
    return areas;
}

std::vector<Rect> overlay_rects(const OverlayAreas& areas)
{
    std::vector<Rect> rects;
    for (const Rect& area : {areas.help, areas.keys, areas.notice}) {
        if (area.empty()) continue;
        Rect joined = area;
        // What it overlaps joins it, and what that then overlaps, until nothing does.
        for (bool grew = true; grew;) {
            // Each join restarts the scan, as erase() invalidates the iterator and the larger box
            // may reach one already passed. With x spans 0-10 and 20-30 stored, a new 5-25 on the
            // same rows grows to 0-25, then 0-30.
            grew = false;
            for (auto it = rects.begin(); it != rects.end(); ++it) {
                if (!overlap(*it, joined)) continue;
                joined = bounding(joined, *it);
                rects.erase(it);
                grew = true;
                break;
            }
        }
        rects.push_back(joined);
    }
    return rects;
}

void draw_overlay_within(const Overlay& overlay, const OverlayAreas& areas, const Target& target, const Rect& band)
{
    // Wraps at target.width, which must be the width the areas were worked out for.
    if (!areas.help.empty() && contains(band, areas.help))
        draw_text_box(target, wrapped_lines(overlay.help(), target.width));
    if (!areas.keys.empty() && contains(band, areas.keys)) draw_text_box(target, overlay.keys());
    if (!areas.notice.empty() && contains(band, areas.notice)) draw_notice(target, overlay.notice());
}

void draw_overlay(const Overlay& overlay, const Target& target, std::vector<Rect>& changed)
{
    const OverlayAreas areas = overlay_areas(overlay, target.width, target.height);
    draw_overlay_within(overlay, areas, target, Rect{0, 0, target.width, target.height});
    for (const Rect& r : overlay_rects(areas)) changed.push_back(r);
}

}  // namespace pc
