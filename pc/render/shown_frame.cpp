/*
 * Chooses the picture to show: the graphics screen's own pixels with its record of changes, else a
 * text picture cached until the text's version moves.
 */
#include "pc/render/shown_frame.h"

namespace pc {

Frame text_frame(const TextScreen& text, std::vector<uint8_t>& pixels)
{
    pixels.resize(TextScreen::kPixelWidth * TextScreen::kPixelHeight);
    text.render(pixels.data());
    // changes stays null, so the presenter finds what moved by comparing pixels.
    Frame f{pixels.data(), TextScreen::kPixelWidth, TextScreen::kPixelHeight, {}};
    f.colours[TextScreen::kForeground] = ega_rgb(7);
    return f;
}

Frame ShownFrame::of(const Screen& screen, const TextScreen& text)
{
    if (screen.active())
        return Frame{screen.pixels(), screen.width(), screen.height(), palette_rgb(screen.mode(), screen.palette()),
                     &screen.changes()};
    if (text.version() != text_drawn_) {
        text_ = text_frame(text, text_pixels_);
        text_drawn_ = text.version();
    }
    return text_;
}

}  // namespace pc
