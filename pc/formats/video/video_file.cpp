// VideoFile in a build with FFmpeg's libraries: the file is opened and written here, by the
// rule of every output, in whole pieces (StreamedFile), and the video is made by the video
// module (video_encoder.h), loaded the first time one is asked for, from the program's own
// folder (the build tree), else from the installed modules' folder beside it.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "pc/formats/video/video_encoder.h"
#include "util/build_info.h"
#include "util/file_calls.h"
#include "util/host_path.h"
#include "util/streamed_file.h"

namespace pc {

// The help and the keys offer videos by this fact of the build.
static_assert(kThisBuild.makes_videos, "a build with FFmpeg's libraries makes videos: see util/build_facts.h");

namespace {

// The module's maker, or null with the reason; loaded once and kept for the whole process.
MakeVideoEncoder video_module(std::string& error)
{
    static MakeVideoEncoder make = nullptr;
    static std::string why;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // Without the program's own file the module's place is unknown; a path from the
        // current folder would load whatever stands there.
        const std::string self = running_program_file();
        if (self.empty()) {
            error = why = "cannot find the video module: the program's own file is unknown";
            return nullptr;
        }
        const std::filesystem::path program = host_path(self).parent_path();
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

// The file as the module writes it.
class FileBytes final : public VideoBytes {
public:
    bool open(const std::string& path, std::string& error) { return file_.open(path, error); }
    bool seekable() const override { return file_.regular(); }
    uint64_t size() const override { return file_.size(); }
    bool write(std::string_view bytes, uint64_t at) override { return file_.write_from(bytes, at); }
    bool close() { return file_.close(); }

private:
    StreamedFile file_;
};

}  // namespace

struct VideoFile::State {
    FileBytes file;  // outlives the encoder, which writes it until it ends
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
    if (!state_->file.open(path, error)) return false;
    if (!state_->encoder->open(state_->file, format, error)) return false;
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
    const bool ok = state_->encoder->finish(error);
    if (!state_->file.close() && ok) return error = std::strerror(errno), false;
    return ok;
}

uint64_t VideoFile::frames() const { return state_ && state_->encoder ? state_->encoder->frames() : 0; }

bool VideoFile::failed() const { return state_ && (state_->failed || (state_->encoder && state_->encoder->failed())); }

}  // namespace pc
