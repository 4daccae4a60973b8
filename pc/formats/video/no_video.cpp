// The machine's video file for a build without FFmpeg's libraries (the web page's, the
// Windows build's, or one made where they are missing): no video files, so one asked for
// is refused when it would be opened.
#include "pc/formats/video/video_file.h"
#include "util/build_info.h"

namespace pc {

// The help and the keys offer videos by this fact of the build.
static_assert(!kThisBuild.makes_videos, "a build without FFmpeg's libraries makes no videos: see util/build_facts.h");

namespace {

constexpr const char* kNoVideo = "this build makes no video files";

}  // namespace

struct VideoFile::State {};

bool VideoFile::available() { return false; }
VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

bool VideoFile::open(const std::string& /*path*/, const VideoFormat& /*format*/, std::string& error)
{
    error = kNoVideo;
    return false;
}

void VideoFile::update_picture(const uint32_t* /*pixels*/, int /*pitch*/, std::span<const Rect> /*changed*/) {}

bool VideoFile::add_frames(uint64_t /*count*/, std::string& error)
{
    error = kNoVideo;
    return false;
}

bool VideoFile::add_sound(const int16_t* /*samples*/, std::size_t /*n*/, std::string& error)
{
    error = kNoVideo;
    return false;
}

bool VideoFile::finish(std::string& /*error*/) { return true; }
uint64_t VideoFile::frames() const { return 0; }
bool VideoFile::failed() const { return false; }

}  // namespace pc
