/*
 * Scales a frame of 4-bit colour numbers into a centred 4:3 area of a target and, on later calls,
 * redraws just what changed. When full is set, or sizes, colours or pixel format differ from the
 * last call, rebuild recomputes the layout and the taps, and the whole target is painted.
 * Otherwise present compares source tiles with shown_, its copy of what was last drawn, and reach
 * turns each changed run into the target pixels that draw must redo. The target must therefore
 * keep its contents between calls that do not redraw it in full.
 */
#include "platform/models/presenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pc {
namespace {

constexpr int kTileWidth = 32;
constexpr int kTileHeight = 16;

// Mixes two packed pixels by w / 256, two channels at a time: the empty byte above each channel
// gives its product room, so none spills into its neighbour. The weights add up to 256, so w = 0
// gives p. For channel values 100 and 200 with w = 64, (100 * 192 + 200 * 64) >> 8 = 125.
uint32_t blend(uint32_t p, uint32_t q, uint32_t w)
{
    const uint32_t lo = (((p & 0x00FF00FFu) * (256 - w) + (q & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const uint32_t hi = (((p >> 8) & 0x00FF00FFu) * (256 - w) + ((q >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return lo | hi;
}

}  // namespace

FrameLayout fit_frame(int window_w, int window_h, int src_w, int src_h)
{
    FrameLayout layout;
    if (window_w <= 0 || window_h <= 0 || src_w <= 0 || src_h <= 0) return layout;
    // A 1920 x 1080 window gives w = min(1920, 1440) = 1440 and h = 1080, leaving a bar of 240
    // pixels at each side.
    const int w = std::max(1, std::min(window_w, window_h * 4 / 3));
    const int h = std::max(1, w * 3 / 4);
    layout.area = Rect{(window_w - w) / 2, (window_h - h) / 2, w, h};
    layout.scale_x = std::max(1, w / src_w);
    layout.scale_y = std::max(1, h / src_h);
    return layout;
}

bool Presenter::reach(const std::vector<int>& first, const std::vector<int>& last, int s0, int s1,
                      int& out0, int& out1)
{
    // A source pixel that no target pixel shows has first INT32_MAX and last -1, which leave the
    // minimum and maximum alone. If the whole stretch is like that, the result is false and there
    // is nothing to draw.
    out0 = INT32_MAX;
    out1 = -1;
    for (int s = s0; s < s1; ++s) {
        out0 = std::min(out0, first[s]);
        out1 = std::max(out1, last[s]);
    }
    return out1 >= 0;
}

void Presenter::rebuild(const Frame& frame, const Target& target)
{
    src_w_ = frame.width;
    src_h_ = frame.height;
    target_w_ = target.width;
    target_h_ = target.height;
    colours_ = frame.colours;
    format_ = target.format;
    for (int i = 0; i < 16; ++i) lut_[i] = format_.pack(colours_[i]);
    layout_ = fit_frame(target.width, target.height, frame.width, frame.height);

    // One axis. Target pixel o covers a stretch of the sharp (whole-multiple) picture; it
    // shows the source pixel there, or where the stretch holds an edge between two source
    // pixels, the two mixed by how much of the stretch each covers. So every seam is smoothed
    // over one target pixel at most, and the rest stays sharp.
    auto taps = [](int out_n, int src_n, int scale, std::vector<Tap>& tap, std::vector<int>& first,
                   std::vector<int>& last) {
        const double sharp_n = static_cast<double>(src_n) * scale;
        tap.assign(out_n, Tap{});
        first.assign(src_n, INT32_MAX);
        last.assign(src_n, -1);
        for (int o = 0; o < out_n; ++o) {
            // s0 and s1 bound target pixel o, measured in source pixels. With 4 source pixels over
            // 6 target ones, o = 1 covers 0.667 to 1.333, so a = 0, b = 1 and w = 0.333 / 0.667 *
            // 256 = 128.
            const double s0 = o * sharp_n / out_n / scale;
            const double s1 = (o + 1) * sharp_n / out_n / scale;
            Tap t;
            // When the picture shrinks and the stretch spans more than two source pixels, the
            // first and last are mixed and those between are not shown.
            t.a = std::min(static_cast<int>(std::floor(s0)), src_n - 1);
            t.b = std::clamp(static_cast<int>(std::ceil(s1)) - 1, t.a, src_n - 1);
            const auto w = std::lround((s1 - t.b) / (s1 - s0) * 256);
            t.w = static_cast<uint32_t>(std::clamp<long>(w, 0, 256));
            // A weight of 0 or 256 means one source pixel alone. Both taps then name that pixel
            // and w is 0, so draw takes it without blending.
            if (t.b == t.a || t.w == 0) t.b = t.a, t.w = 0;
            if (t.w == 256) t.a = t.b, t.w = 0;
            tap[o] = t;
            for (const int s : {t.a, t.b}) {
                // The taps the other way round: the first and last target pixels that show source
                // pixel s, which reach needs when a tile changes.
                first[s] = std::min(first[s], o);
                last[s] = std::max(last[s], o);
            }
        }
    };
    taps(layout_.area.w, src_w_, layout_.scale_x, columns_, col_first_, col_last_);
    taps(layout_.area.h, src_h_, layout_.scale_y, rows_, row_first_, row_last_);
    line_a_.resize(layout_.area.w);
    line_b_.resize(layout_.area.w);
    shown_.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(src_w_) * src_h_);
    valid_ = true;
}

void Presenter::draw(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1)
{
    // The ranges given to draw count from the corner of the picture area. pitch counts pixels, not
    // bytes.
    uint32_t* base = target.pixels + static_cast<std::ptrdiff_t>(layout_.area.y) * target.pitch + layout_.area.x;
    // Source rows scaled across, the last two kept: most target rows show one again.
    int tag[2] = {-1, -1};
    uint32_t* lines[2] = {line_a_.data(), line_b_.data()};
    int older = 0;
    auto line = [&](int src_row) -> const uint32_t* {
        for (int i = 0; i < 2; ++i)
            if (tag[i] == src_row) {
                older = i ^ 1;  // keep the one just used
                return lines[i];
            }
        // older marks the buffer that was not used last, so fetching r.b after r.a never
        // overwrites the row that a still points to.
        const int i = older;
        older ^= 1;
        tag[i] = src_row;
        uint32_t* out = lines[i];
        const uint8_t* row = frame.pixels + static_cast<std::ptrdiff_t>(src_row) * src_w_;
        for (int x = x0; x < x1; ++x) {
            const Tap c = columns_[x];
            const uint32_t p = lut_[row[c.a] & 15];
            out[x] = c.w ? blend(p, lut_[row[c.b] & 15], c.w) : p;
        }
        return out;
    };
    for (int y = y0; y < y1; ++y) {
        uint32_t* out = base + static_cast<std::ptrdiff_t>(y) * target.pitch;
        const Tap r = rows_[y];
        if (r.w == 0) {
            const uint32_t* a = line(r.a);
            std::memcpy(out + x0, a + x0, sizeof(uint32_t) * (x1 - x0));
            continue;
        }
        const uint32_t* a = line(r.a);
        const uint32_t* b = line(r.b);
        for (int x = x0; x < x1; ++x) out[x] = blend(a[x], b[x], r.w);
    }
}

const std::vector<Rect>& Presenter::present(const Frame& frame, const Target& target, bool full)
{
    changed_.clear();
    if (target.width <= 0 || target.height <= 0 || frame.width <= 0 || frame.height <= 0) return changed_;

    const bool same = valid_ && !full && frame.width == src_w_ && frame.height == src_h_ &&
                      target.width == target_w_ && target.height == target_h_ && frame.colours == colours_ &&
                      target.format.r_shift == format_.r_shift && target.format.g_shift == format_.g_shift &&
                      target.format.b_shift == format_.b_shift && target.format.opaque == format_.opaque;
    if (!same) {
        rebuild(frame, target);
        const uint32_t black = format_.pack(Rgb{0, 0, 0});
        const Rect& a = layout_.area;
        for (int y = 0; y < target.height; ++y) {
            uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
            if (y < a.y || y >= a.y + a.h) {
                std::fill(row, row + target.width, black);
            } else {
                std::fill(row, row + a.x, black);
                std::fill(row + a.x + a.w, row + target.width, black);
            }
        }
        draw(frame, target, 0, a.w, 0, a.h);
        changed_.push_back(Rect{0, 0, target.width, target.height});
        return changed_;
    }

    // Compare tile by tile with what was drawn; draw again each run of changed tiles in a band.
    for (int ty = 0; ty < src_h_; ty += kTileHeight) {
        const int ty1 = std::min(ty + kTileHeight, src_h_);
        int run = -1;
        for (int tx = 0; tx <= src_w_; tx += kTileWidth) {
            bool dirty = false;
            if (tx < src_w_) {
                const int n = std::min(kTileWidth, src_w_ - tx);
                for (int y = ty; y < ty1 && !dirty; ++y) {
                    const std::size_t at = static_cast<std::size_t>(y) * src_w_ + tx;
                    dirty = std::memcmp(frame.pixels + at, shown_.data() + at, n) != 0;
                }
            }
            if (dirty) {
                if (run < 0) run = tx;
                continue;
            }
            if (run < 0) continue;
            const int rx1 = std::min(tx, src_w_);
            // shown_ follows the frame even where reach finds no target pixel; otherwise the same
            // tiles would count as changed on the next call.
            for (int y = ty; y < ty1; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * src_w_ + run;
                std::memcpy(shown_.data() + at, frame.pixels + at, rx1 - run);
            }
            int ox0, ox1, oy0, oy1;
            if (reach(col_first_, col_last_, run, rx1, ox0, ox1) && reach(row_first_, row_last_, ty, ty1, oy0, oy1)) {
                // reach gives inclusive ends and draw takes half-open ranges, hence the + 1.
                draw(frame, target, ox0, ox1 + 1, oy0, oy1 + 1);
                changed_.push_back(Rect{layout_.area.x + ox0, layout_.area.y + oy0, ox1 + 1 - ox0, oy1 + 1 - oy0});
            }
            run = -1;
        }
    }
    return changed_;
}

}  // namespace pc
