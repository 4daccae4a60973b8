// The looks by name, as the settings and Ctrl+F7 take them.
#include "pc/render/look.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using pc::Look;

TEST(Look, LooksCycleByName)
{
    Look l = Look::sharp;
    const char* names[] = {"crt", "crt-green", "crt-amber", "sharp"};
    for (const char* name : names) {
        l = pc::next_look(l);
        EXPECT_STREQ(pc::look_name(l), name);
        EXPECT_EQ(pc::look_from_name(name), l);
    }
    EXPECT_EQ(pc::look_from_name("CRT"), std::nullopt);
}

}  // namespace
