// The window's GIF hotkey: one press starts recording what the graphics screen shows into
// the next free zapnik-NNN.gif of the screenshot folder, the next press stops it. The end of
// graphics or of the program stops it too.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pc/capture/gif_recording.h"

namespace pc {

struct Machine;

class WindowGif {
public:
    // Told what to show the user: where the recording goes, where it went, or why not.
    using Say = std::function<void(const std::string& line)>;
    explicit WindowGif(Say say) : say_(std::move(say)) {}
    ~WindowGif() { stop(); }
    WindowGif(const WindowGif&) = delete;
    WindowGif& operator=(const WindowGif&) = delete;

    void toggle(Machine& machine);
    void stop();

private:
    Say say_;
    std::shared_ptr<GifRecording> recording_;
};

}  // namespace pc
