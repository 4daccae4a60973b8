// VideoFile in a build with FFmpeg's libraries: the file is opened here, and the video made
// in it by the video module (video_encoder.h), loaded the first time one is asked for, from
// the program's own folder (the build tree), else from the installed modules' folder beside
// it.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "pc/formats/video/video_encoder.h"
#include "util/build_info.h"
#include "util/file_calls.h"
#include "util/host_path.h"
#include "util/output_file.h"

namespace pc {
namespace {

// The module's maker, or null with the reason; loaded once and kept for the whole process.
MakeVideoEncoder video_module(std::string& error)
{
    static MakeVideoEncoder make = nullptr;
    static std::string why;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const std::filesystem::path program = host_path(running_program_file()).parent_path();
        std::filesystem::path module = program / kVideoModuleName;
        std::error_code ec;
        if (!std::filesystem::exists(module, ec))
            module = (program / kModulesFromProgramDir / kVideoModuleName).lexically_normal();
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* text = dlerror();
            why = "cannot load the video module: " + std::string(text != nullptr ? text : utf8_path(module));
        } else if ((make = reinterpret_cast<MakeVideoEncoder>(dlsym(handle, kMakeVideoEncoder))) == nullptr) {
            why = "the video module " + utf8_path(module) + " is not this program's";
        }
    }
    if (make == nullptr) error = why;
    return make;
}

}  // namespace

struct VideoFile::State {
    std::unique_ptr<VideoEncoder> encoder;
    bool failed = false;
};

bool VideoFile::available() { return true; }

VideoFile::VideoFile() = default;

VideoFile::~VideoFile()
{
    std::string ignored;
    finish(ignored);
}

bool VideoFile::open(const std::string& path, const VideoFormat& format, std::string& error)
{
    state_ = std::make_unique<State>();
    state_->failed = true;
    const MakeVideoEncoder make = video_module(error);
    if (make == nullptr) return false;
    state_->encoder.reset(make(kVideoEncoderVersion));
    if (!state_->encoder) {
        error = "the video module is not this program's";
        return false;
    }
    const int fd = open_output_file(path, error);
    if (fd < 0) return false;
    if (!state_->encoder->open(fd, format, error)) return false;
    state_->failed = false;
    return true;
}

void VideoFile::update_picture(const uint32_t* pixels, int pitch, std::span<const Rect> changed)
{
    if (state_ && state_->encoder) state_->encoder->update_picture(pixels, pitch, changed);
}

bool VideoFile::add_frames(uint64_t count, std::string& error)
{
    return state_ && state_->encoder && !state_->failed && state_->encoder->add_frames(count, error);
}

bool VideoFile::add_sound(const int16_t* samples, std::size_t n, std::string& error)
{
    return state_ && state_->encoder && !state_->failed && state_->encoder->add_sound(samples, n, error);
}

bool VideoFile::finish(std::string& error)
{
    if (!state_ || !state_->encoder) return !(state_ && state_->failed);
    return state_->encoder->finish(error);
}

uint64_t VideoFile::frames() const { return state_ && state_->encoder ? state_->encoder->frames() : 0; }

bool VideoFile::failed() const { return state_ && (state_->failed || (state_->encoder && state_->encoder->failed())); }

}  // namespace pc
