// The page's video of a run (Save video, ?video=NAME.webm): the page replays the run's
// recording on the virtual clock, faster than real time, and the machine's video recording
// (pc/capture/video_recording.h), the same as the native program's --video, hands its frames
// and sound to the page's encoder: each picture as Y'CbCr planes (BT.709, studio range, 4:2:0)
// of 1280 x 960, and 48 kHz samples from the same start.
#pragma once

#include <memory>

#include "pc/capture/video_recording.h"

namespace pc {

struct Machine;

// Starts the page's video at the machine's time now; it ends with the program, while the
// pointer is held.
std::shared_ptr<VideoRecording> start_page_video(Machine& machine);

}  // namespace pc
