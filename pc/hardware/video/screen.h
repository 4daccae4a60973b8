// The 16-colour frame buffer of the emulated EGA/VGA card: one byte per pixel holding its
// colour number, and the 16-entry palette that maps colour numbers to EGA colour values.
// A pure model: nothing here knows about windows, files or the program's globals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/hardware/video/adapter.h"
#include "pc/hardware/video/dirty_rects.h"
#include "pc/hardware/video/picture_layout.h"

namespace pc {

inline constexpr int kCopyPut = 0;
inline constexpr int kXorPut = 1;

class Screen {
public:
    // Clears to colour 0 with the mode's default palette.
    void start(const GraphicsMode& mode);
    void stop();
    bool active() const { return active_; }

    int width() const { return active_ ? kModeWidth : 0; }
    int height() const { return height_; }
    int max_x() const { return active_ ? kModeWidth - 1 : 0; }
    int max_y() const { return active_ ? height_ - 1 : 0; }
    const GraphicsMode& mode() const { return mode_; }

    // Row-major colour numbers, width() * height() bytes. Writes through the mutable pointer
    // (tests that set up a screen) are not recorded in changes() or version().
    const uint8_t* pixels() const { return pixels_.data(); }
    uint8_t* pixels() { return pixels_.data(); }
    const std::array<uint8_t, 16>& palette() const { return palette_; }

    // Grows by one whenever a pixel or the palette may have changed; displays redraw on change.
    uint64_t version() const { return version_; }
    // Where pixels changed since clear_changes() (a new mode: everything). A new palette is
    // not among them: the displays compare colours, and redraw the pixels that show new ones.
    const DirtyRects& changes() const { return changes_; }
    void clear_changes() { changes_.clear(); }

    // Puts a picture (header words and plane rows) with its top-left corner at (x, y).
    // Left out whole when it starts off the screen or passes the right edge; cut at the bottom.
    // Never reads more than image_bytes.
    void put_image(int x, int y, const uint8_t* image, std::size_t image_bytes, int op);
    void put_pixel(int x, int y, int colour);
    // Colour number at (x, y); 0 off the screen.
    int get_pixel(int x, int y) const;
    // Solid, one pixel wide, both ends drawn, cut at the edges.
    void draw_line(int x1, int y1, int x2, int y2, int colour);
    // 4-connected fill up to border_colour and the edges; spreads up and down only into
    // pixels that are not already fill_colour. Nothing when the seed is off or of the border.
    void flood_fill(int x, int y, int fill_colour, int border_colour);
    // Entries 0-15 take values 0-63 (low six bits); other entries and negative values are ignored.
    void set_palette(int entry, int value);

private:
    // Small pictures that are put again and again (the sprites) are kept decoded to colour
    // numbers, so a put is a row-by-row XOR or copy. Each use compares the picture's bytes with
    // those the decoding was made from: a buffer that changed is decoded afresh.
    struct DecodedPicture {
        const uint8_t* source = nullptr;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> pixels;  // width * height colour numbers
    };
    static constexpr std::size_t kDecodedPictureBytes = 4096;
    const uint8_t* decoded_pixels(const uint8_t* image, std::size_t bytes, int width, int height);

    // A place to fill from, and the span of the row it was reached from (parent_y -1: none).
    // right: the last pixel before the border on the seed's right, when known (else -1).
    struct FillSeed {
        int16_t x, y;
        int16_t parent_y, parent_left, parent_right;
        int16_t right;
    };

    bool on_screen(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height_; }
    void push_open_runs(const uint8_t* line, int y, int left, int right, uint8_t fill, uint8_t border,
                        const FillSeed& parent);
    uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * kModeWidth; }

    bool active_ = false;
    int height_ = 0;
    GraphicsMode mode_{};
    std::vector<uint8_t> pixels_;
    std::array<uint8_t, 16> palette_{};
    uint64_t version_ = 0;
    std::vector<FillSeed> fill_seeds_;  // reused by flood_fill
    std::array<DecodedPicture, 4> decoded_;
    std::size_t next_decoded_ = 0;
    DirtyRects changes_;
};

}  // namespace pc
