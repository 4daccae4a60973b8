#include "pc/capture/hotkey_video.h"

#include <cstdio>
#include <filesystem>

#include "pc/capture/screenshots.h"
#include "pc/formats/video/video_file.h"
#include "pc/machine/machine.h"
#include "pc/settings/setting_sources.h"
#include "util/host_path.h"

namespace pc {

WindowVideo::WindowVideo(Say say, Lookup environment)
    : say_(std::move(say)), environment_(environment ? std::move(environment) : environment_lookup())
{
}

void WindowVideo::toggle(Machine& m)
{
    if (recording()) {
        stop();
        return;
    }
    std::string error;
    if (!VideoFile::available()) {
        error = "this build makes no video files";
    } else {
        const std::string folder = videos_folder(environment_);
        std::error_code ec;
        std::filesystem::create_directories(host_path(folder), ec);
        if (ec) {
            error = "cannot make the folder " + folder + ": " + ec.message();
        } else {
            const std::string name = next_screenshot_name(folder, "mp4");
            const Say say = say_;
            recording_ = VideoRecording::start(
                m, name,
                [say, name](bool ok, const std::string& why) {
                    std::fprintf(stderr, ok ? "zapnik: video %s\n" : "zapnik: video %s not complete: %s\n",
                                 name.c_str(), why.c_str());
                    say(ok ? "Video saved: " + name : "Video not complete: " + why);
                },
                error);
            if (recording_) {
                std::fprintf(stderr, "zapnik: recording video %s\n", name.c_str());
                say_("Recording video (Ctrl+F8 stops): " + name);
                return;
            }
        }
    }
    std::fprintf(stderr, "zapnik: video recording failed: %s\n", error.c_str());
    say_("Video not recorded: " + error);
}

void WindowVideo::stop()
{
    if (recording_) recording_->stop();
    recording_.reset();
}

}  // namespace pc
