// The game controllers as they come and go, through SDL's own virtual controllers (no device
// node is touched): one is opened as it comes, its button types its key, and it is closed as
// it goes; another that comes later is opened too.
#include "pc/backends/sdl/gamepads.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using pc::Key;

class GamepadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }

    // A virtual controller plugged in; its index among SDL's joysticks.
    static int plug_in()
    {
        return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
    }

    // The keys of the events that are there now, the controllers' comings and goings taken.
    std::vector<Key> keys_of_events(pc::Gamepads& pads)
    {
        std::vector<Key> keys;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (const std::optional<Key> key = pads.handle(e)) keys.push_back(*key);
        return keys;
    }
};

TEST_F(GamepadsTest, AControllerIsOpenedAsItComesItsButtonsTypeKeysAndItIsClosedAsItGoes)
{
    pc::Gamepads pads;
    const int index = plug_in();
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(keys_of_events(pads).empty());
    ASSERT_EQ(pads.count(), 1u);

    SDL_Joystick* pad = SDL_JoystickOpen(index);  // to press its buttons
    ASSERT_NE(pad, nullptr);
    for (const auto& [button, key] : {std::pair{SDL_CONTROLLER_BUTTON_A, Key::character(' ')},
                                      std::pair{SDL_CONTROLLER_BUTTON_START, Key::character(13)},
                                      std::pair{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::extended(75)}}) {
        SDL_JoystickSetVirtualButton(pad, button, 1);
        SDL_JoystickUpdate();
        EXPECT_EQ(keys_of_events(pads), std::vector<Key>{key}) << "button " << button;
        SDL_JoystickSetVirtualButton(pad, button, 0);  // going up types nothing
        SDL_JoystickUpdate();
        EXPECT_TRUE(keys_of_events(pads).empty()) << "button " << button;
    }
    SDL_JoystickClose(pad);

    const int second = plug_in();
    ASSERT_GE(second, 0);
    keys_of_events(pads);
    EXPECT_EQ(pads.count(), 2u);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    keys_of_events(pads);
    EXPECT_EQ(pads.count(), 1u);
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);  // the second, now the only one
    keys_of_events(pads);
    EXPECT_EQ(pads.count(), 0u);
}

}  // namespace
