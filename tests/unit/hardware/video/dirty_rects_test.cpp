// The rectangles of a screen's changes: neighbours merged, too many made into all.
#include "pc/hardware/video/dirty_rects.h"

#include <gtest/gtest.h>

namespace {

TEST(DirtyRects, MergesNeighboursAndOverflowsToAll)
{
    pc::DirtyRects d;
    d.add(pc::Rect{10, 10, 16, 12});
    d.add(pc::Rect{11, 11, 16, 12});  // a bug one step on: one rectangle
    ASSERT_EQ(d.rects().size(), 1u);
    EXPECT_EQ(d.rects()[0], (pc::Rect{10, 10, 17, 13}));
    d.add(pc::Rect{300, 300, 16, 12});  // far away: another
    EXPECT_EQ(d.rects().size(), 2u);
    d.add(pc::Rect{0, 0, 0, 5});  // empty: nothing
    EXPECT_EQ(d.rects().size(), 2u);
    // A box that takes in both merges all three into one.
    d.add(pc::Rect{0, 0, 400, 400});
    ASSERT_EQ(d.rects().size(), 1u);
    EXPECT_EQ(d.rects()[0], (pc::Rect{0, 0, 400, 400}));

    d.clear();
    for (int i = 0; i < static_cast<int>(pc::DirtyRects::kMaxRects); ++i)
        d.add(pc::Rect{(i % 4) * 150, (i / 4) * 110, 20, 20});  // too far apart to merge
    EXPECT_FALSE(d.all());
    EXPECT_EQ(d.rects().size(), pc::DirtyRects::kMaxRects);
    d.add(pc::Rect{75, 55, 20, 20});
    EXPECT_TRUE(d.all());
    EXPECT_TRUE(d.rects().empty());
}

}  // namespace
