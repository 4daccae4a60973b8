// The frames of an animation of the graphics screen, as an animated GIF holds them: each
// one the rectangle that changed since the frame before, with the colours the 16 entries
// show, and how long it stays, in hundredths of a second. Pixels that look the same as
// before are left see-through, so the picture under them stays.
// A pure model: it is told what the screen shows and when, and hands out finished frames.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/hardware/video/colours.h"
#include "util/rect.h"

namespace pc {

// What the screen shows: colour numbers, row-major, and the colours of the 16 entries.
struct ShownPicture {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::array<Rgb, 16> colours{};
};

struct AnimationFrame {
    Rect rect;                    // where the frame's pixels go
    std::vector<uint8_t> pixels;  // rect.w * rect.h colour numbers, or kSeeThrough
    std::array<Rgb, 16> colours{};
    unsigned delay_cs = 0;  // how long the frame shows, before the next one
};

class AnimationFrames {
public:
    // The pixel value of a frame that leaves the picture under it as it is.
    static constexpr uint8_t kSeeThrough = 16;
    // Browsers show a frame of 0 or 1 hundredths for a tenth of a second: changes that come
    // sooner than this after the frame before are shown together with the next one.
    static constexpr unsigned kMinDelayCs = 2;
    // The longest delay a GIF frame can hold; longer stills go on in empty frames.
    static constexpr unsigned kMaxDelayCs = 65535;

    using Sink = std::function<void(const AnimationFrame&)>;
    explicit AnimationFrames(Sink sink) : sink_(std::move(sink)) {}

    // The screen shows picture from machine time at_ns on (times never go back). The first
    // picture fixes the animation's size; one of another size ends the animation there.
    void show(const ShownPicture& picture, uint64_t at_ns);
    // The animation ends at at_ns: the last picture is handed out, shown until then. Its
    // delays add up to the time from the first picture to the end, to the hundredth.
    void finish(uint64_t at_ns);

    bool started() const { return started_; }
    bool finished() const { return finished_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    uint64_t hundredths(uint64_t at_ns) const;
    // Hands out the pending picture, shown for delay_cs, and makes it what the GIF shows.
    void emit(uint64_t delay_cs);
    bool same_as_pending(const ShownPicture& picture) const;
    void take_as_pending(const ShownPicture& picture);

    Sink sink_;
    bool started_ = false;
    bool finished_ = false;
    int width_ = 0, height_ = 0;
    uint64_t start_ns_ = 0;
    // What the GIF shows after the frames handed out so far (none at first).
    bool shown_any_ = false;
    std::vector<uint8_t> shown_;
    std::array<Rgb, 16> shown_colours_{};
    // The latest picture, not handed out yet: it shows from pending_cs_ on.
    std::vector<uint8_t> pending_;
    std::array<Rgb, 16> pending_colours_{};
    uint64_t pending_cs_ = 0;
    AnimationFrame frame_;  // reused, so that a frame costs no allocation
};

}  // namespace pc
