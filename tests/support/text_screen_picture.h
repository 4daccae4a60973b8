// The text screen as a 640 x 480 window shows it, drawn here from the program's own text with
// the text screen's font, and what the window front draws over it: the keys of F1, and the
// help box of the last screen. A window's screenshot compares with it pixel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/hardware/video/colours.h"
#include "pc/hardware/video/text_screen.h"
#include "pc/render/notice.h"
#include "pc/render/overlay.h"
#include "pc/render/presenter.h"
#include "tools/harness/x_session.h"
#include "util/build_facts.h"

namespace text_screen_picture {

struct Over {
    bool keys = false;                      // F1's keys
    pc::BuildFacts build = pc::kThisBuild;  // whose keys: the build's that the window is of
    std::vector<std::string> help;          // the help box's paragraphs
};

// The text screen after text, with what over says over it.
inline xsession::Image text_screen_showing(const std::string& text, const Over& over = {})
{
    pc::TextScreen screen;
    screen.write(text);
    std::vector<uint8_t> glyphs(pc::TextScreen::kPixelWidth * pc::TextScreen::kPixelHeight);
    screen.render(glyphs.data());
    pc::Frame frame{glyphs.data(), pc::TextScreen::kPixelWidth, pc::TextScreen::kPixelHeight, {}};
    frame.colours[pc::TextScreen::kForeground] = pc::ega_rgb(7);
    std::vector<uint32_t> pixels(640 * 480);
    pc::Presenter presenter;
    const pc::Target target{pixels.data(), 640, 640, 480, pc::PixelFormat{16, 8, 0, 0}};
    presenter.present(frame, target, true);
    if (!over.help.empty()) {  // as the overlay shows it: in code page 437, wrapped
        pc::Overlay overlay;
        overlay.show_help(over.help);
        pc::draw_text_box(target, pc::wrapped_lines(overlay.help(), target.width));
    }
    if (over.keys) pc::draw_text_box(target, pc::key_lines(over.build));
    xsession::Image img;
    img.width = 640;
    img.height = 480;
    for (const uint32_t p : pixels) img.rgb.insert(img.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    return img;
}

// How many pixels of a and b differ; -1 when their sizes do.
inline long pixels_differing(const xsession::Image& a, const xsession::Image& b)
{
    if (a.width != b.width || a.height != b.height) return -1;
    long differ = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        differ += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return differ;
}

}  // namespace text_screen_picture
