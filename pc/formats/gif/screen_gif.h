// A recording of the graphics screen into an animated GIF: told what the screen shows at
// each of the machine's waits, it writes a frame for every change, with its palette.
#pragma once

#include <cstdint>
#include <string>

#include "pc/formats/animation_frames.h"
#include "pc/formats/gif/gif_file.h"
#include "pc/hardware/video/screen.h"

namespace pc {

class ScreenGif {
public:
    ScreenGif();
    ScreenGif(const ScreenGif&) = delete;
    ScreenGif& operator=(const ScreenGif&) = delete;

    bool open(const std::string& path, std::string& error);
    // The screen as it shows from machine time at_ns on; the text screen is not recorded.
    // False once, with the reason, when the file takes no more.
    bool watch(const Screen& screen, uint64_t at_ns, std::string& error);
    // The last frame shows until at_ns; completes the file.
    bool finish(uint64_t at_ns, std::string& error);

    bool finished() const { return frames_.finished(); }
    bool started() const { return frames_.started(); }

private:
    GifFile file_;
    AnimationFrames frames_;
    uint64_t watched_version_ = UINT64_MAX;
    std::string write_error_;  // the first failure of a write, said once
};

}  // namespace pc
