// Videos of what the machine shows, with the speaker's sound: from a start (ZAPNIK_VIDEO: the
// machine's start; the window's hotkey: when pressed; the page's Save video: its replay's
// start) to a stop or the end of the program. The picture is what the window shows in its
// sharp look, the graphics screen or the text screen, scaled to 1280 x 960; frame k is what
// showed at machine time start + k / fps, at the game's frame rate (60 when frames are not
// paced), so the frames keep to the machine clock as the sound does. The sound is the
// speaker's, the same samples as a WAV recording's. They go into a video file, or into the
// sink given (the page's encoder).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/formats/video/video_sink.h"
#include "pc/hardware/sound/speaker_samples.h"
#include "pc/machine/text_console.h"
#include "pc/render/presenter.h"
#include "pc/render/shown_frame.h"

namespace pc {

struct Machine;

class VideoRecording {
public:
    // The picture's size: the screen's 640 columns by the smallest whole number that makes at
    // least 1280, at 4:3 as the window shows every mode.
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = kWidth * 3 / 4;

    // Told once how the recording ended: ok, or not with the reason.
    using Ended = std::function<void(bool ok, const std::string& why)>;

    // Opens path (an MP4 or a WebM file by its extension) and starts recording; null, with
    // the reason, when it cannot be made. The recording goes on while the pointer given is
    // held.
    static std::shared_ptr<VideoRecording> start(Machine& machine, const std::string& path, Ended ended,
                                                 std::string& error);
    // Starts recording into sink, at the machine's frame rate.
    static std::shared_ptr<VideoRecording> start(Machine& machine, std::unique_ptr<VideoSink> sink, Ended ended);

    // Ends the recording now. Later calls do nothing.
    void stop();
    ~VideoRecording() { stop(); }
    bool recording() const { return !stopped_; }
    const std::string& path() const { return path_; }

    // Machine time of frame k.
    uint64_t frame_time_ns(uint64_t k) const;

private:
    VideoRecording(Machine& machine, std::string path, Ended ended);
    // The sink is there: the recording starts at the machine's time now.
    static void begin(const std::shared_ptr<VideoRecording>& self);
    static void watch(const std::shared_ptr<VideoRecording>& self);
    // The program wrote to the text screen now.
    void text_written();
    // The text screen shows from machine time at_ns on (graphics end then, which clears it).
    void text_shown_from(uint64_t at_ns);
    // What shows from machine time from_ns on is the machine's picture now.
    void shown_from(uint64_t from_ns);
    // The frames before machine time at_ns, of the picture taken last; while the run goes
    // on (not at its stop), the sink may have it wait until it has caught up.
    void frames_until(uint64_t at_ns, bool run_goes_on = true);
    // The text screen as it is now, when it shows and changed.
    void take_text();
    void take_picture();
    void add_sound(const int16_t* samples, std::size_t n);
    // A write failed: the recording ends here, and says why once.
    void fail(const std::string& why);

    Machine& machine_;
    std::string path_;
    Ended ended_;
    std::unique_ptr<VideoSink> sink_;
    SpeakerSamples sound_;
    Presenter presenter_;
    ShownFrame shown_;
    TextConsole console_;
    std::vector<uint32_t> pixels_;  // the picture as the window shows it, in video colours
    uint64_t start_ns_ = 0;
    unsigned fps_ = 60;
    uint64_t next_frame_ = 0;
    bool picture_in_a_frame_ = false;  // the picture taken last is in the video
    // What the picture taken last was made from.
    bool took_graphics_ = false;
    uint64_t took_version_ = UINT64_MAX;
    // The text written since the picture was taken, and the machine time it was written at.
    bool text_waiting_ = false;
    uint64_t text_from_ns_ = 0;
    bool stopped_ = false;
};

}  // namespace pc
