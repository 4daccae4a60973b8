// The Windows window after a move to a monitor of another DPI: as large to the eye, a whole
// multiple of 640 x 480 when it was one, and within the new monitor's room.
#include "pc/backends/win32/window_dpi.h"

#include <gtest/gtest.h>

namespace {

using pc::Rect;

TEST(WindowDpi, AWholeScaleStaysWholeAndAsLargeToTheEyeWithinTheRoom)
{
    const struct {
        int w, h, old_dpi, new_dpi, room_w, room_h;
        Rect inside;
    } cases[] = {
        {1280, 960, 96, 192, 3824, 2080, {0, 0, 2560, 1920}},  // to 200 %
        {2560, 1920, 192, 96, 1904, 1001, {0, 0, 1280, 960}},  // and back
        {1280, 960, 96, 144, 2544, 1500, {0, 0, 1920, 1440}},  // to 150 %, when it fits
        {1280, 960, 96, 144, 2544, 1370, {0, 0, 1280, 960}},   // else the largest that fits
        {1280, 960, 96, 120, 2380, 1500, {0, 0, 1920, 1440}},  // 2.5 times 640: the nearest, 3
        {640, 480, 192, 96, 1904, 1001, {0, 0, 640, 480}},     // never below one
        {640, 480, 96, 192, 600, 400, {0, 0, 640, 480}},       // one even where it does not fit
        {1000, 700, 96, 144, 3000, 2000, {0, 0, 1500, 1050}},  // a size of the user's: scaled
        {1000, 700, 96, 192, 1800, 1000, {0, 0, 1800, 1000}},  // no larger than the room
        {1280, 960, 0, 96, 1904, 1001, {0, 0, 1280, 960}},     // no DPI known: as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::inside_after_dpi_change(c.w, c.h, c.old_dpi, c.new_dpi, c.room_w, c.room_h), c.inside)
            << c.w << "x" << c.h << " from " << c.old_dpi << " to " << c.new_dpi << " dpi";
}

}  // namespace
