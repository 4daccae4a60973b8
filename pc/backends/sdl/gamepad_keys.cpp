/*
 * Turns a controller button into the key it types, by a fixed table without state.
 */
#include "pc/backends/sdl/gamepad_keys.h"

namespace pc {

std::optional<Key> gamepad_button_key(SDL_GameControllerButton button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_INVALID: return std::nullopt;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::extended(72);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::extended(80);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::extended(75);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::extended(77);
    case SDL_CONTROLLER_BUTTON_START: return Key::character(13);
    case SDL_CONTROLLER_BUTTON_BACK: return Key::character(27);
    // Buttons without a case of their own land here, so only the invalid button gives no key.
    default: return Key::character(' ');
    }
}

}  // namespace pc
