// What a display shows of the machine: the graphics screen while it is on, else the text
// screen in its font's pixels, drawn again only when the text has changed.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/hardware/video/screen.h"
#include "pc/hardware/video/text_screen.h"
#include "pc/render/presenter.h"

namespace pc {

// The text screen drawn into pixels (made the right size), as a frame of light grey on black.
Frame text_frame(const TextScreen& text, std::vector<uint8_t>& pixels);

class ShownFrame {
public:
    ShownFrame() = default;
    ShownFrame(const ShownFrame&) = delete;  // its text frame points into its own pixels
    ShownFrame& operator=(const ShownFrame&) = delete;

    // The frame points into screen, or into this object's copy of the text.
    Frame of(const Screen& screen, const TextScreen& text);

private:
    std::vector<uint8_t> text_pixels_;
    uint64_t text_drawn_ = UINT64_MAX;  // the text's version the pixels show
    Frame text_{};
};

}  // namespace pc
