/*
 * Keeps the open controllers in a map by SDL instance id, each with a second descriptor that
 * serves only to wake a wait. Device events fill and empty the map, and button presses become
 * keys. Around a wait, the caller appends the descriptors to its poll list and drains them
 * afterwards, or unread bytes would end the next wait at once.
 */
#include "pc/backends/sdl/gamepads.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "pc/backends/sdl/gamepad_keys.h"

namespace pc {

Gamepads::Gamepads()
{
    devices_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A device node can appear before its permissions let the user open it, so attribute changes
    // are watched as well as creation.
    if (devices_fd_ >= 0 && inotify_add_watch(devices_fd_, "/dev/input", IN_CREATE | IN_ATTRIB) < 0) {
        close(devices_fd_);
        devices_fd_ = -1;
    }
}

Gamepads::~Gamepads()
{
    for (auto& [id, open] : open_) {
        if (open.wake_fd >= 0) close(open.wake_fd);
        SDL_GameControllerClose(open.controller);
    }
    if (devices_fd_ >= 0) close(devices_fd_);
}

std::optional<Key> Gamepads::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // which is a device index here; the instance id names it from now on.
        SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
        if (controller == nullptr) return std::nullopt;
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        // SDL counts the opens of a controller, so this close drops only the extra reference and
        // the stored pointer stays valid.
        if (open_.contains(id)) {  // open already
            SDL_GameControllerClose(controller);
            return std::nullopt;
        }
        const char* path = SDL_JoystickPath(joystick);
        const int fd = path != nullptr ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        open_.emplace(id, Open{controller, fd});
        return std::nullopt;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        // On removal, which holds the instance id, so it can be looked up directly.
        if (const auto it = open_.find(event.cdevice.which); it != open_.end()) {
            if (it->second.wake_fd >= 0) close(it->second.wake_fd);
            SDL_GameControllerClose(it->second.controller);
            open_.erase(it);
        }
        return std::nullopt;
    case SDL_CONTROLLERBUTTONDOWN:
        return gamepad_button_key(static_cast<SDL_GameControllerButton>(event.cbutton.button));
    default: return std::nullopt;
    }
}

void Gamepads::add_wake_fds(std::vector<pollfd>& fds) const
{
    if (devices_fd_ >= 0) fds.push_back(pollfd{devices_fd_, POLLIN, 0});
    for (const auto& [id, open] : open_)
        if (open.wake_fd >= 0) fds.push_back(pollfd{open.wake_fd, POLLIN, 0});
}

void Gamepads::drain_wake_fds()
{
    char bytes[4096];
    // The descriptor is non-blocking: read fails once nothing is left, which ends the loop instead
    // of hanging the window.
    if (devices_fd_ >= 0)
        while (read(devices_fd_, bytes, sizeof bytes) > 0) {}
    for (auto& [id, open] : open_)
        if (open.wake_fd >= 0)
            while (read(open.wake_fd, bytes, sizeof bytes) > 0) {}
}

}  // namespace pc
