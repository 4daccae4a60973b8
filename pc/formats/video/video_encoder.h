// What the video module does: FFmpeg's libraries are large (with their own libraries, some
// 100 of them, 20 MB of memory and 30 ms of start-up), so the program loads them only to
// make a video, from a module of its own (zapnik-video.so) that VideoFile opens. The module
// gives one of these for each file, through kMakeVideoEncoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/formats/video/video_file.h"
#include "util/rect.h"

namespace pc {

// Where the module's bytes go: the file that VideoFile opened by the rule of every output,
// written in whole pieces (util/streamed_file.h).
class VideoBytes {
public:
    virtual ~VideoBytes() = default;
    // Whether bytes written can be written over again: a regular file, whose muxer goes back
    // to its header at the end. A FIFO or a device takes the bytes as they come.
    virtual bool seekable() const = 0;
    // The bytes the file holds whole.
    virtual uint64_t size() const = 0;
    // Writes bytes at offset at (at most size()), whole or not at all; false with errno set,
    // the file as it was.
    virtual bool write(std::string_view bytes, uint64_t at) = 0;
};

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    // Starts the video into out, which outlives the encoder; the other calls are
    // VideoFile's.
    virtual bool open(VideoBytes& out, const VideoFormat& format, std::string& error) = 0;
    virtual void update_picture(const uint32_t* pixels, int pitch, std::span<const Rect> changed) = 0;
    virtual bool add_frames(uint64_t count, std::string& error) = 0;
    virtual bool add_sound(const int16_t* samples, std::size_t n, std::string& error) = 0;
    virtual bool finish(std::string& error) = 0;
    virtual uint64_t frames() const = 0;
    virtual bool failed() const = 0;
};

// The module's one function, by this name: a new encoder, or null when the module was built
// for another version of this interface.
inline constexpr const char* kMakeVideoEncoder = "zapnik_make_video_encoder";
inline constexpr int kVideoEncoderVersion = 2;
using MakeVideoEncoder = VideoEncoder* (*)(int version);

// The module's file name.
inline constexpr const char* kVideoModuleName = "zapnik-video.so";

}  // namespace pc
