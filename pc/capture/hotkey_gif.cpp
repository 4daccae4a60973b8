/*
 * Turns key presses into GIF recordings, one at a time: toggle() either stops the running one or
 * has the shared hotkey code pick a name and start another, and recording_ keeps it alive.
 */
#include "pc/capture/hotkey_gif.h"

#include "pc/capture/hotkey_recording.h"
#include "pc/capture/screenshots.h"
#include "pc/machine/machine.h"

namespace pc {

void WindowGif::toggle(Machine& m)
{
    // A recording that ended by itself, as when graphics closed, is still held here but no longer
    // counts, so this press starts a new one.
    if (recording_ && recording_->recording()) {
        stop();
        return;
    }
    static constexpr HotkeyRecordingWords kWords{.kind = "GIF",
                                                 .kind_capital = "GIF",
                                                 .key = "Ctrl+F6",
                                                 .extension = "gif"};
    recording_ = start_hotkey_recording<GifRecording>(kWords, screenshot_folder(m.settings, environment_lookup()), say_,
                                                      [&m](const std::string& name, GifRecording::Ended ended,
                                                           std::string& error) {
                                                          return GifRecording::start(m, name, std::move(ended), error);
                                                      });
}

void WindowGif::stop()
{
    if (recording_) recording_->stop();
    recording_.reset();
}

}  // namespace pc
