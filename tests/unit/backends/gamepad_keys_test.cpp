#include "pc/backends/sdl/gamepad_keys.h"

#include <gtest/gtest.h>

#include "pc/backends/sdl/wayland_painter.h"

namespace {

using pc::Key;

TEST(GamepadKeys, EveryButtonTypesAKey)
{
    struct Case {
        SDL_GameControllerButton button;
        Key key;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::extended(72)},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::extended(80)},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::extended(75)}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::extended(77)},
        {SDL_CONTROLLER_BUTTON_START, Key::character(13)},    {SDL_CONTROLLER_BUTTON_BACK, Key::character(27)},
        {SDL_CONTROLLER_BUTTON_A, Key::character(' ')},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::gamepad_button_key(c.button), c.key) << c.button;
    // Whatever the controller has, shoulders, sticks' clicks, paddles and the touchpad too.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        EXPECT_TRUE(pc::gamepad_button_key(static_cast<SDL_GameControllerButton>(b)).has_value()) << b;
    EXPECT_FALSE(pc::gamepad_button_key(SDL_CONTROLLER_BUTTON_INVALID).has_value());
}

// The picture's size in real pixels: whole scales exactly, fractional ones rounded half away
// from zero as the fractional-scale protocol does (so 853 x 640 at 1.5 is 1280 x 960).
TEST(WaylandPictureSize, RealPixelsAtTheScale)
{
    EXPECT_EQ(pc::picture_size(640, 480, 2, 0), (pc::PictureSize{1280, 960}));
    EXPECT_EQ(pc::picture_size(640, 480, 0, 0), (pc::PictureSize{640, 480}));
    EXPECT_EQ(pc::picture_size(853, 640, 1, 180), (pc::PictureSize{1280, 960}));
    EXPECT_EQ(pc::picture_size(427, 320, 1, 180), (pc::PictureSize{641, 480}));
    EXPECT_EQ(pc::picture_size(640, 480, 2, 120), (pc::PictureSize{640, 480}));  // the preferred scale wins
    EXPECT_EQ(pc::picture_size(1000, 750, 1, 150), (pc::PictureSize{1250, 938}));
}

}  // namespace
