/*
 * Turns key presses into video recordings, one at a time, with the shared hotkey code choosing the
 * file and telling the user. The pointer in recording_ is what toggle() looks at to decide between
 * stopping and starting.
 */
#include "pc/capture/hotkey_video.h"

#include "pc/capture/hotkey_recording.h"
#include "pc/capture/screenshots.h"
#include "pc/formats/video/video_file.h"
#include "pc/machine/machine.h"
#include "pc/settings/setting_sources.h"

namespace pc {

// An empty environment is replaced here, so that toggle() can look up the videos folder without a
// check.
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
    static constexpr HotkeyRecordingWords kWords{.kind = "video",
                                                 .kind_capital = "Video",
                                                 .key = "Ctrl+F8",
                                                 .extension = "mp4"};
    // Asked before the shared code runs, so that no folder is made for a video that cannot be.
    if (!VideoFile::available()) {
        say_not_recorded(kWords, "this build makes no video files", say_);
        return;
    }
    // Null after a failed start, already told to the user, so the next press tries again.
    recording_ =
        start_hotkey_recording<VideoRecording>(kWords, videos_folder(environment_), say_,
                                               [&m](const std::string& name, VideoRecording::Ended ended,
                                                    std::string& error) {
                                                   return VideoRecording::start(m, name, std::move(ended), error);
                                               });
}

void WindowVideo::stop()
{
    if (recording_) recording_->stop();
    recording_.reset();
}

}  // namespace pc
