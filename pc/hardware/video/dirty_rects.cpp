#include "pc/hardware/video/dirty_rects.h"

namespace pc {

void DirtyRects::add_new(const Rect& r)
{
    if (all_ || r.empty()) return;
    Rect merged = r;
    // A merged box may now reach others: keep merging until none is close enough.
    for (std::size_t i = 0; i < count_;) {
        const Rect box = bounding(rects_[i], merged);
        if (box.area() <= rects_[i].area() + merged.area() + kMergeSlackPixels) {
            merged = box;
            rects_[i] = rects_[--count_];
            i = 0;
            continue;
        }
        ++i;
    }
    if (count_ == kMaxRects) {
        add_all();
        return;
    }
    rects_[count_++] = merged;
}

void DirtyRects::add_all()
{
    all_ = true;
    count_ = 0;
}

void DirtyRects::clear()
{
    all_ = false;
    count_ = 0;
}

}  // namespace pc
