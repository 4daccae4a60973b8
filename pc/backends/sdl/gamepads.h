// The game controllers plugged in, opened as they come (SDL's hot plug) and closed as they go,
// and the keys their buttons type (gamepad_keys.h). Needs SDL's SDL_INIT_GAMECONTROLLER.
// SDL reads a controller only when its events are pumped, and the window sleeps until its
// display or the clock wakes it (for ever at the title): so that a button wakes it too, each
// controller's device is opened once more to be waited on, and /dev/input is watched for
// controllers that come.
#pragma once

#include <SDL.h>
#include <poll.h>

#include <map>
#include <optional>
#include <vector>

#include "pc/hardware/keyboard/key_buffer.h"

namespace pc {

class Gamepads {
public:
    Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;
    ~Gamepads();

    // Takes an event of SDL's: a controller coming or going is opened or closed; a button
    // going down gives the key it types. Any other event gives nothing.
    std::optional<Key> handle(const SDL_Event& event);
    // How many controllers are open.
    std::size_t count() const { return open_.size(); }

    // What a wait is to wake for too (appended to fds), and after the wait, what came on
    // them read and left to SDL, which reads the devices itself when pumped. A controller
    // SDL has no device for (a virtual one) has nothing to wait on.
    void add_wake_fds(std::vector<pollfd>& fds) const;
    void drain_wake_fds();

private:
    struct Open {
        SDL_GameController* controller = nullptr;
        int wake_fd = -1;
    };
    std::map<SDL_JoystickID, Open> open_;
    int devices_fd_ = -1;  // inotify on /dev/input
};

}  // namespace pc
