// What a game controller's button types: any button is a key, as any key is to the game (to
// start, to end play, to close the score). The d-pad types the cursor keys, Start Enter,
// Back Escape, and every other button a space. Sticks and triggers type nothing: they rest
// a little off centre, and would end play by themselves.
#pragma once

#include <SDL.h>

#include <optional>

#include "pc/hardware/keyboard/key_buffer.h"

namespace pc {

// The key a button of SDL's game controller API types; none for SDL_CONTROLLER_BUTTON_INVALID.
std::optional<Key> gamepad_button_key(SDL_GameControllerButton button);

}  // namespace pc
