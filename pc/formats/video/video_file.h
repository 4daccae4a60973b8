// Video files of a picture and its sound: H.264 (yuv420p) with AAC sound in MP4, or VP9 with
// Opus in WebM, through FFmpeg's libraries. The picture comes as 32-bit Y'CbCr pixels, the
// colour conversion done already (for a picture of 16 colours, on the colours alone), with
// only the rectangles that changed taken again; each frame is one tick of a constant frame
// rate, and the sound is 16-bit mono samples at 48 kHz, sample n at n / 48000 s of the same
// timeline as frame n / fps. The file on disk is a whole video at every moment, up to about
// the last second: the MP4 is written in fragments and the WebM in clusters, each second of
// pictures put out whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pc/formats/video/video_kind.h"
#include "util/rect.h"

namespace pc {

// A colour as the video holds it: Y'CbCr of BT.709 in the studio range (Y' 16-235, Cb and Cr
// 16-240), as the files are marked. The picture's pixels hold one each as cr << 16 | y << 8 |
// cb.
struct VideoColour {
    uint8_t y, cb, cr;
    bool operator==(const VideoColour&) const = default;
};

// The video colour of an sRGB colour (each channel 0-255).
constexpr VideoColour video_colour(uint8_t r, uint8_t g, uint8_t b)
{
    constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    const double y = (kr * r + kg * g + kb * b) / 255;
    const double cb = (b / 255.0 - y) / (2 * (1 - kb));
    const double cr = (r / 255.0 - y) / (2 * (1 - kr));
    const auto level = [](double v) { return static_cast<uint8_t>(v + 0.5); };
    return VideoColour{level(16 + 219 * y), level(128 + 224 * cb), level(128 + 224 * cr)};
}

struct VideoFormat {
    VideoKind kind = VideoKind::mp4;
    int width = 1280;  // even
    int height = 960;  // even
    unsigned fps = 60;
};

class VideoFile {
public:
    static constexpr int kSampleRate = 48000;

    // False in a build without FFmpeg's libraries, where no video file opens.
    static bool available();

    VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;
    ~VideoFile();  // finishes the file

    // Creates or truncates path (never waiting for a FIFO's reader) and starts the video.
    // False, with the reason.
    bool open(const std::string& path, const VideoFormat& format, std::string& error);
    // The picture is now pixels (the whole picture of video colours, rows pitch words apart),
    // of which only the rectangles changed differ from what it was. The chroma is taken as
    // the mean of each 2 x 2 square.
    void update_picture(const uint32_t* pixels, int pitch, std::span<const Rect> changed);
    // The picture as it is now, for count more frames. False, with the reason, when the file
    // takes no more (later frames and sound are left out).
    bool add_frames(uint64_t count, std::string& error);
    // The next n samples of the sound.
    bool add_sound(const int16_t* samples, std::size_t n, std::string& error);
    // Puts out what the encoders hold, ends the file and closes it.
    bool finish(std::string& error);

    uint64_t frames() const;
    bool failed() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pc
