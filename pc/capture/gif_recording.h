// Animated GIFs of what the machine's graphics screen shows: from a start (ZAPNIK_GIF: the
// first graphics frame; the window's hotkey: when pressed) to a stop, the end of graphics or
// the end of the program, whichever comes first. Frames are taken at each of the machine's
// waits, so a delay's palette flash is one, with the machine clock's times.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pc/formats/gif/screen_gif.h"

namespace pc {

struct Machine;

class GifRecording {
public:
    // Told once how the recording ended: ok, or not with the reason.
    using Ended = std::function<void(bool ok, const std::string& why)>;

    // Opens path and starts watching the screen; null, with the reason, when it cannot be made.
    // The recording goes on while the pointer given is held.
    static std::shared_ptr<GifRecording> start(Machine& machine, const std::string& path, Ended ended,
                                               std::string& error);

    // Ends the recording now (the last frame shows until now). Later calls do nothing.
    void stop();
    ~GifRecording() { stop(); }
    bool recording() const { return !stopped_; }
    const std::string& path() const { return path_; }

private:
    GifRecording(Machine& machine, std::string path, Ended ended);
    void end(uint64_t at_ns);

    Machine& machine_;
    std::string path_;
    Ended ended_;
    ScreenGif gif_;
    bool stopped_ = false;
};

}  // namespace pc
