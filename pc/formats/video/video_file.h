// Video files of a picture and its sound: H.264 (yuv420p) with AAC sound in MP4, or VP9 with
// Opus in WebM, through FFmpeg's libraries. The picture and the sound come as a VideoSink
// takes them (video_sink.h): pixels of video colours, the colour conversion done already (for
// a picture of 16 colours, on the colours alone), and 48 kHz samples, sample n at n / 48000 s
// of the same timeline as frame n / fps. The file on disk is a whole video at every moment, up
// to about the last second: the MP4 is written in fragments and the WebM in clusters, each
// second of pictures put out whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pc/formats/video/video_kind.h"
#include "pc/formats/video/video_picture.h"
#include "pc/formats/video/video_sink.h"
#include "util/rect.h"

namespace pc {

struct VideoFormat {
    VideoKind kind = VideoKind::mp4;
    int width = 1280;  // even
    int height = 960;  // even
    unsigned fps = 60;
};

class VideoFile final : public VideoSink {
public:
    static constexpr int kSampleRate = 48000;

    // False in a build without FFmpeg's libraries, where no video file opens.
    static bool available();

    VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;
    ~VideoFile() override;  // finishes the file

    // Creates or truncates path (never waiting for a FIFO's reader) and starts the video.
    // False, with the reason.
    bool open(const std::string& path, const VideoFormat& format, std::string& error);
    // The picture is now pixels (the whole picture of video colours, rows pitch words apart),
    // of which only the rectangles changed differ from what it was. The chroma is taken as
    // the mean of each 2 x 2 square.
    void update_picture(const uint32_t* pixels, int pitch, std::span<const Rect> changed) override;
    // The picture as it is now, for count more frames. False, with the reason, when the file
    // takes no more (later frames and sound are left out).
    bool add_frames(uint64_t count, std::string& error) override;
    // The next n samples of the sound.
    bool add_sound(const int16_t* samples, std::size_t n, std::string& error) override;
    // Puts out what the encoders hold, ends the file and closes it.
    bool finish(std::string& error) override;

    uint64_t frames() const;
    bool failed() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pc
