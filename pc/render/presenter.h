// Shows a 16-colour picture in a window: the display's 4:3 shape (so the 350- and 200-line
// modes get tall pixels, as on a real monitor), sharp pixels by nearest-neighbour scaling
// to the largest whole multiple that fits, then one smooth step to the window's size.
// Only what changed since the last frame is drawn again: the frame says where, or the
// presenter finds it by comparing with what it drew; new colours redraw the pixels that show
// them. Where the CPU has SIMD loops, whole-number scales across run through them, and other
// scales through them too, a source row at a time made into a window line through
// per-column taps; else through the same taps pixel by pixel. The CRT
// looks draw each window row from the source line whose beam lights it (crt_look.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/hardware/video/colours.h"
#include "pc/hardware/video/dirty_rects.h"
#include "pc/render/crt_look.h"
#include "pc/render/look.h"
#include "pc/render/present_kernels.h"
#include "util/rect.h"

namespace pc {

// Where a src_w x src_h picture goes in a window_w x window_h window: the largest 4:3 area,
// centred, and the whole-number scales of the sharp step (at least 1).
struct FrameLayout {
    Rect area;
    int scale_x = 1;
    int scale_y = 1;
    bool operator==(const FrameLayout&) const = default;
};
FrameLayout fit_frame(int window_w, int window_h, int src_w, int src_h);

// 32-bit pixels with 8-bit channels at these shifts; other bits are set to `opaque`.
struct PixelFormat {
    int r_shift = 16, g_shift = 8, b_shift = 0;
    uint32_t opaque = 0xFF000000u;
    uint32_t pack(Rgb c) const
    {
        return opaque | uint32_t{c.r} << r_shift | uint32_t{c.g} << g_shift | uint32_t{c.b} << b_shift;
    }
};

// A frame to show: colour numbers 0-15 and the colours they show as.
struct Frame {
    const uint8_t* pixels = nullptr;  // width * height, row-major
    int width = 0;
    int height = 0;
    std::array<Rgb, 16> colours{};
    // Where pixels changed since this frame was last presented; null when unknown, and the
    // presenter compares with what it drew. Colours are always compared.
    const DirtyRects* changes = nullptr;
};

// A window's pixels: width x height, rows pitch pixels apart. The pixels may hold only a
// part of the window, whose top left corner is window pixel (x, y); what is drawn into it
// must lie in that part.
struct Target {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    PixelFormat format{};
    int x = 0, y = 0;
    // Window pixel (wx, wy).
    uint32_t* at(int wx, int wy) const { return pixels + (static_cast<std::ptrdiff_t>(wy - y) * pitch + (wx - x)); }
};

class Presenter {
public:
    // Draws with the fastest loops this CPU runs.
    Presenter();
    // Draws with the given loops; null: the plain ones everywhere.
    explicit Presenter(const PresentKernels* kernels);

    // Draws frame into target and answers the rectangles of target that changed (empty
    // when nothing did). Everything is drawn, bars included, when full is set, the target or
    // the frame's size changed, or nothing was drawn before; all of the frame when its
    // colours changed.
    const std::vector<Rect>& present(const Frame& frame, const Target& target, bool full);

    // The same in two steps, for a window drawn a part at a time through a buffer smaller
    // than itself: which rectangles of a window of that size and format must be drawn for
    // frame (after which the frame counts as shown), then each of them, or any band of
    // whole rows of one, drawn into a target that holds that band, from the same frame.
    const std::vector<Rect>& prepare(const Frame& frame, int window_w, int window_h, const PixelFormat& format,
                                     bool full);
    void draw_rect(const Frame& frame, const Target& target, const Rect& r);

    // The look to draw in from the next present on, which draws everything when it changes.
    void set_look(Look look);
    Look look() const { return look_; }

private:
    struct Tap {
        int a = 0, b = 0;  // the two source pixels blended, a on the left (or above)
        uint32_t w = 0;    // weight of b, 0-256
    };

    void rebuild(const Frame& frame, int window_w, int window_h, const PixelFormat& format);
    void set_colours(const std::array<Rgb, 16>& colours);
    // The whole frame's area, remembered as drawn.
    void take_all(const Frame& frame);
    // What source rectangle r reaches in the area, recorded as changed.
    void take_source_rect(const Rect& r);
    // Area columns [x0, x1) of rows [y0, y1).
    void draw(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1);
    void draw_plain(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1);
    void draw_scaled(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1);
    void draw_fast(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1);
    void draw_crt(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1);
    // The pairs of source line `line`, columns [sx0, sx1), for the CRT look's rows.
    void make_crt_line(const Frame& frame, int line, int sx0, int sx1);
    // The pixels of frame that show one of colours (bit c for colour c), recorded as changed.
    void take_colours(const Frame& frame, uint16_t colours);
    // The area's rectangle that source columns [sx0, sx1) of rows [sy0, sy1) reach; false if none.
    bool reach_area(int sx0, int sx1, int sy0, int sy1, Rect& out) const;
    // Target columns (or rows) [first, last] whose value reads source columns [s0, s1).
    static bool reach(const std::vector<int>& first, const std::vector<int>& last, int s0, int s1, int& out0,
                      int& out1);

    std::vector<Rect> changed_;
    FrameLayout layout_{};
    int src_w_ = 0, src_h_ = 0;
    int target_w_ = 0, target_h_ = 0;
    const PresentKernels* kernels_;
    ColourTable table_{};
    std::array<Rgb, 16> colours_{};
    PixelFormat format_{};
    bool valid_ = false;
    int repeat_x_ = 0;                       // each source column shows as this many whole columns; 0: not so
    const uint8_t* drawn_pixels_ = nullptr;  // the frame last drawn
    bool shown_valid_ = false;               // shown_ holds it
    std::vector<uint8_t> shown_;             // the source as last drawn, when it came without changes
    std::vector<Tap> columns_, rows_;        // per target column / row of the area
    std::vector<int32_t> column_a_;          // columns_ apart, for the SIMD loops
    std::vector<uint32_t> column_w_;
    bool columns_larger_ = false;                                   // each column shows its a, or mixes it with a + 1
    std::vector<uint32_t> source_line_;                             // a source row as pixels, and a few spare
    std::vector<int> col_first_, col_last_, row_first_, row_last_;  // per source column / row
    std::vector<uint32_t> line_a_, line_b_;
    Look look_ = Look::sharp;
    const CrtKernels* crt_;
    std::vector<CrtRow> crt_rows_;                     // per target row of the area
    bool crt_squares_ = false;                         // some row's weights use v^2
    std::vector<int> crt_line_first_, crt_line_last_;  // per source row
    std::vector<uint32_t> crt_pixels_;                 // a source line's pixels, a neighbour each side
    std::vector<uint8_t> crt_pairs_;
    std::vector<uint32_t> crt_lit_;  // a lit row at the source's width
};

}  // namespace pc
