// Animated GIF files through giflib: the frames of an AnimationFrames, one after the other.
// Colour numbers are written as they are, so a frame's pixels are the screen's own; every
// frame draws over the ones before it, and the animation loops. The file on disk is a whole
// GIF at every moment, up to about the last second of the animation.
#pragma once

#include <cstdio>
#include <string>

#include "pc/formats/animation_frames.h"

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

    // How much of the animation may come after the file last ended whole.
    static constexpr unsigned kWholeEveryCs = 100;
    std::string unwritten_;  // giflib's bytes since the file last ended whole
    unsigned since_whole_cs_ = 0;
    bool seekable_ = false;  // the trailer can be written over (not a FIFO)

    std::FILE* file_ = nullptr;
    GifFileType* gif_ = nullptr;
    std::array<Rgb, 16> global_colours_{};
    bool failed_ = false;
    int write_errno_ = 0;
};

}  // namespace pc
