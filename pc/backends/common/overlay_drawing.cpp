#include "pc/backends/common/overlay_drawing.h"

#include "pc/render/notice.h"

namespace pc {

OverlayAreas overlay_areas(const Overlay& overlay, int window_width, int window_height)
{
    OverlayAreas areas;
    if (!overlay.keys().empty()) areas.keys = text_box_area(window_width, window_height, overlay.keys());
    if (!overlay.notice().empty()) areas.notice = notice_area(window_width, window_height, overlay.notice());
    return areas;
}

void draw_overlay(const Overlay& overlay, const Target& target, std::vector<Rect>& changed)
{
    const OverlayAreas areas = overlay_areas(overlay, target.width, target.height);
    if (!areas.keys.empty()) {
        draw_text_box(target, overlay.keys());
        changed.push_back(areas.keys);
    }
    if (!areas.notice.empty()) {
        draw_notice(target, overlay.notice());
        changed.push_back(areas.notice);
    }
}

}  // namespace pc
