// The window's video hotkey: one press starts recording what the window shows, with the
// speaker's sound, into the next free zapnik-NNN.mp4 of the user's videos folder, the next
// press stops it. The end of the program stops it too. A build that makes no video files
// says so instead.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pc/capture/video_recording.h"
#include "pc/settings/settings.h"

namespace pc {

struct Machine;

class WindowVideo {
public:
    // Told what to show the user: where the recording goes, where it went, or why not.
    using Say = std::function<void(const std::string& line)>;
    // environment gives the videos folder; the process's own when left out.
    explicit WindowVideo(Say say, Lookup environment = {});
    ~WindowVideo() { stop(); }
    WindowVideo(const WindowVideo&) = delete;
    WindowVideo& operator=(const WindowVideo&) = delete;

    void toggle(Machine& machine);
    void stop();
    bool recording() const { return recording_ && recording_->recording(); }

private:
    Say say_;
    Lookup environment_;
    std::shared_ptr<VideoRecording> recording_;
};

}  // namespace pc
