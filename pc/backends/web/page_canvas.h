// The page's canvas: the machine's picture through the same presenter as the window's,
// at the size the page shows it, sent to the page rectangle by changed rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/render/presenter.h"

namespace pc {

class Canvas {
public:
    // Follows the page's size; true when it changed, and all must be shown again.
    bool resize();
    // Shows frame, all of it when full or when the page's size changed.
    void show(const Frame& frame, bool full);
    // The look to draw in from the next show on.
    void set_look(Look look) { presenter_.set_look(look); }
    Look look() const { return presenter_.look(); }

private:
    Presenter presenter_;
    std::vector<uint32_t> pixels_;
    std::vector<int> rects_;
    int width_ = 0, height_ = 0;
};

}  // namespace pc
