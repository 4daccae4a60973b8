// Two readings of one PNG file held to each other field by field, so that a failure says
// which part of the picture differs.
#pragma once

#include <gtest/gtest.h>

#include "pc/formats/png/indexed_png.h"

inline void expect_same_png_image(const pc::PngImage& ours, const pc::PngImage& theirs)
{
    EXPECT_EQ(ours.width, theirs.width);
    EXPECT_EQ(ours.height, theirs.height);
    EXPECT_EQ(ours.indexed, theirs.indexed);
    EXPECT_EQ(ours.indices, theirs.indices);
    EXPECT_EQ(ours.palette, theirs.palette);
    EXPECT_EQ(ours.palette_alpha, theirs.palette_alpha);
    EXPECT_EQ(ours.colours, theirs.colours);
    EXPECT_EQ(ours.alpha, theirs.alpha);
}
