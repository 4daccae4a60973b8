// The WebM's pictures: VP9 through libvpx itself rather than through FFmpeg, so that it can be
// told which 16 x 16 blocks of each picture changed (its active map). The others it codes
// as unchanged at once, with no search and no loop filter: most of a picture of the game
// stands still from one frame to the next, and the encoder takes half the time a frame. In
// its real-time mode, for screen content, with a constant quality and no frames held back;
// part of the video module (video_encoder.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "pc/formats/video/video_picture.h"
#include "util/rect.h"

namespace pc {

class Vp9Encoder {
public:
    // A coded frame, for the muxer: its bytes, its frame number, whether it is a key frame.
    using Packet = std::function<bool(std::span<const uint8_t> bytes, int64_t pts, bool key, std::string& error)>;

    Vp9Encoder();
    ~Vp9Encoder();
    Vp9Encoder(const Vp9Encoder&) = delete;
    Vp9Encoder& operator=(const Vp9Encoder&) = delete;

    // width x height (even) at fps, a key frame every key_every frames, BT.709 studio range.
    bool open(int width, int height, unsigned fps, int key_every, std::string& error);
    // The rectangle of the picture has changed since the frame coded last.
    void changed(const Rect& r);
    // Codes picture as frame pts and hands on what comes out.
    bool encode(const VideoPlanes& picture, int64_t pts, const Packet& packet, std::string& error);
    // Hands on what the encoder still holds.
    bool flush(const Packet& packet, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pc
