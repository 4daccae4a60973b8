#include "pc/capture/hotkey_gif.h"

#include <cstdio>
#include <filesystem>

#include "pc/capture/screenshots.h"
#include "pc/machine/machine.h"
#include "util/host_path.h"

namespace pc {

void WindowGif::toggle(Machine& m)
{
    if (recording_ && recording_->recording()) {
        stop();
        return;
    }
    const std::string folder = screenshot_folder(m.settings, environment_lookup());
    std::error_code ec;
    std::filesystem::create_directories(host_path(folder), ec);
    std::string error;
    if (ec) {
        error = "cannot make the folder " + folder + ": " + ec.message();
    } else {
        const std::string name = next_screenshot_name(folder, "gif");
        const Say say = say_;
        recording_ = GifRecording::start(
            m, name,
            [say, name](bool ok, const std::string& why) {
                std::fprintf(stderr, ok ? "zapnik: GIF %s\n" : "zapnik: GIF %s not complete: %s\n", name.c_str(),
                             why.c_str());
                say(ok ? "GIF saved: " + name : "GIF not complete: " + why);
            },
            error);
        if (recording_) {
            std::fprintf(stderr, "zapnik: recording GIF %s\n", name.c_str());
            say_("Recording GIF (Ctrl+F6 stops): " + name);
            return;
        }
    }
    std::fprintf(stderr, "zapnik: GIF recording failed: %s\n", error.c_str());
    say_("GIF not recorded: " + error);
}

void WindowGif::stop()
{
    if (recording_) recording_->stop();
    recording_.reset();
}

}  // namespace pc
