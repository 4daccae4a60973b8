// Animated GIF files through giflib: the frames of an AnimationFrames, one after the other.
// Colour numbers are written as they are, so a frame's pixels are the screen's own; every
// frame draws over the ones before it, and the animation loops. The file on disk is a whole
// GIF at every moment, up to about the last second of the animation; when the disk takes no
// more, it is left a whole GIF of every frame that it had room for.
#pragma once

#include <string>
#include <vector>

#include "pc/formats/animation_frames.h"
#include "util/streamed_file.h"

struct GifFileType;

namespace pc {

class GifFile {
public:
    GifFile() = default;
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    ~GifFile();

    // Creates or truncates path (never waiting for a FIFO's reader). False, with the reason.
    bool open(const std::string& path, std::string& error);
    // Appends a frame of a width x height animation; the first frame writes the header.
    // False, with the reason, when the file takes no more (later frames are left out).
    bool add(const AnimationFrame& frame, int width, int height, std::string& error);
    // Ends the file and closes it. A file that got no frame is left as a valid one-pixel GIF.
    bool finish(std::string& error);

    bool failed() const { return failed_; }

private:
    bool start(int width, int height, const std::array<Rgb, 16>& colours, std::string& error);
    bool fail(int gif_error, std::string& error);
    static int write_bytes(GifFileType* gif, const unsigned char* bytes, int n);
    void end_for_now(bool last = false);
    bool write_whole(std::string_view bytes);

    // How much of the animation may come after the file last ended whole.
    static constexpr unsigned kWholeEveryCs = 100;
    std::string unwritten_;                  // giflib's bytes since the file last ended whole
    std::vector<std::size_t> frame_starts_;  // where each frame starts in them
    unsigned since_whole_cs_ = 0;
    bool trailer_written_ = false;  // the file ends in a trailer that the next frame writes over

    StreamedFile file_;
    GifFileType* gif_ = nullptr;
    std::array<Rgb, 16> global_colours_{};
    bool failed_ = false;
    int write_errno_ = 0;
};

}  // namespace pc
