// Where a recording's video goes, frame by frame with its sound: a video file (VideoFile),
// or the page's own encoder. The picture comes as pixels of video colours
// (video_picture.h), with only the rectangles that changed taken again; each frame is one
// tick of a constant frame rate, and the sound is 16-bit mono samples at 48 kHz on the same
// timeline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "util/rect.h"

namespace pc {

class VideoSink {
public:
    virtual ~VideoSink() = default;
    // The picture is now pixels (the whole picture, rows pitch words apart), of which only
    // the rectangles changed differ from what it was.
    virtual void update_picture(const uint32_t* pixels, int pitch, std::span<const Rect> changed) = 0;
    // The picture as it is now, for count more frames. False, with the reason, when the
    // sink takes no more.
    virtual bool add_frames(uint64_t count, std::string& error) = 0;
    // The run goes on: a sink that takes its frames in its own time may hold it here until
    // it has caught up. Not at the end.
    virtual void catch_up() {}
    // The next n samples of the sound.
    virtual bool add_sound(const int16_t* samples, std::size_t n, std::string& error) = 0;
    // The video has all its frames and sound: it is ended.
    virtual bool finish(std::string& error) = 0;
};

}  // namespace pc
