// The first window's rule as the Windows window uses it: the room inside its frame, which it
// measures, with no title bar to allow for. (The window's own use, with a title bar's room, is
// in window_state_test.cpp.)
#include "pc/backends/common/first_window.h"

#include <gtest/gtest.h>

namespace {

using pc::Rect;

TEST(FirstWindow, InsideAMeasuredFrameNoTitleBarIsAllowedFor)
{
    const struct {
        int w, h;
        Rect window;
    } cases[] = {
        {1904, 1001, {0, 0, 1280, 960}},  // 1920 x 1080 at 96 dpi, less its frame
        {1904, 950, {0, 0, 1140, 855}},   // too low for two: 4:3 within 90 %
        {3824, 2031, {0, 0, 2560, 1920}}, {1008, 729, {0, 0, 872, 654}},
        {1264, 985, {0, 0, 1136, 852}},   {640, 480, {0, 0, 640, 480}},  // one whole 640 x 480 fits exactly
    };
    for (const auto& c : cases) EXPECT_EQ(pc::first_window_size(c.w, c.h, 0), c.window) << c.w << "x" << c.h;
}

}  // namespace
