// The page's video of a run (Save video, ?video=NAME.webm): the page replays the run's
// recording on the virtual clock, faster than real time, and this hands it what the window
// shows in its sharp look, the graphics screen or the text screen, at 1280 x 960 (the screen's
// 640 columns twice, every mode at 4:3), one frame per tick of the game's frame rate on the
// machine clock (frame k: what showed at the start + k / fps; 60 when frames are not paced),
// as Y'CbCr planes (BT.709, studio range) for its encoder; and the speaker's samples, the
// same synthesis as the page's sound output, from the same start.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/hardware/sound/speaker_synth.h"
#include "pc/machine/text_console.h"
#include "pc/render/presenter.h"
#include "pc/render/shown_frame.h"

namespace pc {

struct Machine;

class PageVideo {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = kWidth * 3 / 4;

    // Starts the video at the machine's time now; it ends with the program.
    static std::shared_ptr<PageVideo> start(Machine& machine);

    // Machine time of frame k.
    uint64_t frame_time_ns(uint64_t k) const;

private:
    explicit PageVideo(Machine& machine);
    static void watch(const std::shared_ptr<PageVideo>& self);
    void text_written();
    // What shows from machine time from_ns on is the machine's picture now.
    void shown_from(uint64_t from_ns);
    // The frames before machine time at_ns, of the picture taken last; while the program
    // runs (not at its end), the page's encoder may have the browser's turn to catch up.
    void frames_until(uint64_t at_ns, bool may_wait);
    void take_text();
    void take_picture();
    // The picture's changed rectangles into the planes, each 2 x 2 of it one of chroma.
    void to_planes(const std::vector<Rect>& changed);
    // The sound that no later transition can change, up to machine time now_ns.
    void sound_final(uint64_t now_ns);
    void sound_to(uint64_t sample);
    void finish();

    Machine& machine_;
    Presenter presenter_;
    ShownFrame shown_;
    TextConsole console_;
    std::vector<uint32_t> pixels_;  // the picture as the window shows it, cr << 16 | y << 8 | cb
    std::vector<uint8_t> planes_;   // Y' then Cb then Cr, as the page's encoder takes them
    SpeakerSynth synth_;
    bool sounding_ = false;  // the latest transition connected the speaker
    std::vector<int16_t> samples_;
    uint64_t start_ns_ = 0;
    unsigned fps_ = 60;
    uint64_t next_frame_ = 0;
    bool picture_in_a_frame_ = false;  // the picture taken last is in the video
    bool took_graphics_ = false;
    uint64_t took_version_ = UINT64_MAX;
    // The text written since the picture was taken, and the machine time it was written at.
    bool text_waiting_ = false;
    uint64_t text_from_ns_ = 0;
    bool finished_ = false;
};

}  // namespace pc
