// What changed in a picture since it was last shown: a few rectangles, merged as they come
// in, or the whole picture once they would be too many. A display redraws just these.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "util/rect.h"

namespace pc {

class DirtyRects {
public:
    static constexpr std::size_t kMaxRects = 16;
    // Two rectangles become one when their bounding box covers at most this many pixels
    // more than the two do: drawing a few spare pixels is cheaper than another rectangle.
    static constexpr long kMergeSlackPixels = 1024;

    // Records r (empty ones are ignored); past kMaxRects, everything.
    void add(const Rect& r)
    {
        if (all_) return;
        // Most often r lies in a rectangle already there: a sprite put again where it was.
        for (std::size_t i = 0; i < count_; ++i)
            if (contains(rects_[i], r)) return;
        add_new(r);
    }
    void add_all();
    void clear();

    bool all() const { return all_; }
    bool empty() const { return !all_ && count_ == 0; }
    // The rectangles, when not all().
    std::span<const Rect> rects() const { return {rects_.data(), count_}; }

private:
    void add_new(const Rect& r);

    bool all_ = false;
    std::size_t count_ = 0;
    std::array<Rect, kMaxRects> rects_{};
};

}  // namespace pc
