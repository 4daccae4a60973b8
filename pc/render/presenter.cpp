#include "pc/render/presenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pc {
namespace {

constexpr int kTileWidth = 32;
constexpr int kTileHeight = 16;
// Pixels past a source line's end that the SIMD resampling may read (and weighs 0).
constexpr std::size_t kResamplePad = 16;
// Target rows written from one expanded source row in one pass.
constexpr int kMaxRowsAtOnce = 16;

bool same_format(const PixelFormat& a, const PixelFormat& b)
{
    return a.r_shift == b.r_shift && a.g_shift == b.g_shift && a.b_shift == b.b_shift && a.opaque == b.opaque;
}

// Source rows made into target pixels, the last two kept: most target rows show one again.
class RowPair {
public:
    RowPair(uint32_t* a, uint32_t* b) : lines_{a, b} {}

    // The pixels of src_row, made by make(out) when neither kept row is that one.
    template <class Make>
    const uint32_t* get(int src_row, Make make)
    {
        for (int i = 0; i < 2; ++i)
            if (tag_[i] == src_row) {
                older_ = i ^ 1;  // keep the one just used
                return lines_[i];
            }
        const int i = older_;
        older_ ^= 1;
        tag_[i] = src_row;
        make(lines_[i]);
        return lines_[i];
    }

private:
    uint32_t* lines_[2];
    int tag_[2] = {-1, -1};
    int older_ = 0;
};

}  // namespace

FrameLayout fit_frame(int window_w, int window_h, int src_w, int src_h)
{
    FrameLayout layout;
    if (window_w <= 0 || window_h <= 0 || src_w <= 0 || src_h <= 0) return layout;
    const int w = std::max(1, std::min(window_w, window_h * 4 / 3));
    const int h = std::max(1, w * 3 / 4);
    layout.area = Rect{(window_w - w) / 2, (window_h - h) / 2, w, h};
    layout.scale_x = std::max(1, w / src_w);
    layout.scale_y = std::max(1, h / src_h);
    return layout;
}

Presenter::Presenter() : kernels_(best_present_kernels()), crt_(&best_crt_kernels()) {}

Presenter::Presenter(const PresentKernels* kernels)
    : kernels_(kernels), crt_(kernels != nullptr ? &best_crt_kernels() : &plain_crt_kernels())
{
}

void Presenter::set_look(Look look)
{
    if (look != look_) valid_ = false;
    look_ = look;
}

bool Presenter::reach_area(int sx0, int sx1, int sy0, int sy1, Rect& out) const
{
    int ox0, ox1, oy0, oy1;
    if (look_ != Look::sharp) {
        // The beam's spread carries a pixel into its neighbours; each row shows one line.
        // Whole steps of the SIMD loops cost less than the plain loops for the few left over.
        constexpr int kStep = 8;
        sx0 = std::max(sx0 - 1, 0) / kStep * kStep;
        sx1 = std::min((sx1 + 1 + kStep - 1) / kStep * kStep, src_w_);
        if (!reach(col_first_, col_last_, sx0, sx1, ox0, ox1) ||
            !reach(crt_line_first_, crt_line_last_, sy0, sy1, oy0, oy1))
            return false;
    } else if (!reach(col_first_, col_last_, sx0, sx1, ox0, ox1) || !reach(row_first_, row_last_, sy0, sy1, oy0, oy1)) {
        return false;
    }
    out = Rect{ox0, oy0, ox1 + 1 - ox0, oy1 + 1 - oy0};
    return true;
}

bool Presenter::reach(const std::vector<int>& first, const std::vector<int>& last, int s0, int s1, int& out0, int& out1)
{
    out0 = INT32_MAX;
    out1 = -1;
    for (int s = s0; s < s1; ++s) {
        out0 = std::min(out0, first[s]);
        out1 = std::max(out1, last[s]);
    }
    return out1 >= 0;
}

void Presenter::rebuild(const Frame& frame, int window_w, int window_h, const PixelFormat& format)
{
    src_w_ = frame.width;
    src_h_ = frame.height;
    target_w_ = window_w;
    target_h_ = window_h;
    format_ = format;
    set_colours(frame.colours);
    layout_ = fit_frame(window_w, window_h, frame.width, frame.height);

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
            const double s0 = o * sharp_n / out_n / scale;
            const double s1 = (o + 1) * sharp_n / out_n / scale;
            Tap t;
            t.a = std::min(static_cast<int>(std::floor(s0)), src_n - 1);
            t.b = std::clamp(static_cast<int>(std::ceil(s1)) - 1, t.a, src_n - 1);
            const auto w = std::lround((s1 - t.b) / (s1 - s0) * 256);
            t.w = static_cast<uint32_t>(std::clamp<long>(w, 0, 256));
            if (t.b == t.a || t.w == 0) t.b = t.a, t.w = 0;
            if (t.w == 256) t.a = t.b, t.w = 0;
            tap[o] = t;
            for (const int s : {t.a, t.b}) {
                first[s] = std::min(first[s], o);
                last[s] = std::max(last[s], o);
            }
        }
    };
    taps(layout_.area.w, src_w_, layout_.scale_x, columns_, col_first_, col_last_);
    taps(layout_.area.h, src_h_, layout_.scale_y, rows_, row_first_, row_last_);
    // Shown larger, each window column mixes a source column with the next, or shows one.
    column_a_.resize(columns_.size());
    column_w_.resize(columns_.size());
    columns_larger_ = true;
    for (std::size_t o = 0; o < columns_.size(); ++o) {
        const Tap& c = columns_[o];
        column_a_[o] = c.a, column_w_[o] = c.w;
        const int step = o == 0 ? 0 : c.a - columns_[o - 1].a;
        if ((c.w != 0 && c.b != c.a + 1) || step < 0 || step > 1) columns_larger_ = false;
    }
    source_line_.assign(static_cast<std::size_t>(src_w_) + kResamplePad, 0);
    repeat_x_ = layout_.area.w == src_w_ * layout_.scale_x ? layout_.scale_x : 0;
    for (int o = 0; o < layout_.area.w && repeat_x_ > 0; ++o)
        if (columns_[o].w != 0 || columns_[o].a != o / repeat_x_) repeat_x_ = 0;
    line_a_.resize(layout_.area.w);
    line_b_.resize(layout_.area.w);
    if (look_ != Look::sharp) {
        unsigned colour_bytes = 0;
        for (const int shift : {format_.r_shift, format_.g_shift, format_.b_shift}) colour_bytes |= 1u << (shift / 8);
        crt_rows_ = crt_rows(layout_.area.h, src_h_, colour_bytes);
        crt_squares_ = false;
        for (const CrtRow& r : crt_rows_)
            for (int b = 1; b < 8; b += 2) crt_squares_ |= r.weights.pair[b] != 0;
        crt_line_first_.assign(src_h_, INT32_MAX);
        crt_line_last_.assign(src_h_, -1);
        for (int y = 0; y < layout_.area.h; ++y) {
            const int line = crt_rows_[y].line;
            crt_line_first_[line] = std::min(crt_line_first_[line], y);
            crt_line_last_[line] = std::max(crt_line_last_[line], y);
        }
        crt_pixels_.resize(src_w_ + 2);
        crt_pairs_.resize(8 * static_cast<std::size_t>(src_w_));
        crt_lit_.assign(static_cast<std::size_t>(src_w_) + kResamplePad, 0);
    }
    valid_ = true;
}

void Presenter::set_colours(const std::array<Rgb, 16>& colours)
{
    colours_ = colours;
    for (int i = 0; i < 16; ++i) table_.set(i, format_.pack(look_rgb(look_, colours_[i])));
}

void Presenter::take_all(const Frame& frame)
{
    changed_.push_back(layout_.area);
    drawn_pixels_ = frame.pixels;
    // A frame that says what changes never needs comparing, so needs no copy.
    shown_valid_ = frame.changes == nullptr;
    if (shown_valid_) shown_.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(src_w_) * src_h_);
}

void Presenter::take_source_rect(const Rect& r)
{
    const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, src_w_);
    const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, src_h_);
    if (x0 >= x1 || y0 >= y1) return;
    Rect o;
    if (!reach_area(x0, x1, y0, y1, o)) return;
    changed_.push_back(Rect{layout_.area.x + o.x, layout_.area.y + o.y, o.w, o.h});
}

void Presenter::take_colours(const Frame& frame, uint16_t colours)
{
    // A box in each band of rows: a picture's few pixels of one colour are often far apart.
    const auto find = kernels_ != nullptr ? kernels_->find_colours : find_colours_plain;
    for (int y = 0; y < src_h_; y += kTileHeight) {
        const int rows = std::min(kTileHeight, src_h_ - y);
        if (Rect box; find(frame.pixels + static_cast<std::ptrdiff_t>(y) * src_w_, src_w_, rows, colours, box))
            take_source_rect(Rect{box.x, y + box.y, box.w, box.h});
    }
}

void Presenter::draw_rect(const Frame& frame, const Target& target, const Rect& r)
{
    // The bars beside and above or below the area are black.
    const Rect& a = layout_.area;
    const uint32_t black = format_.pack(Rgb{0, 0, 0});
    const int r_end = r.x + r.w;
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = target.at(r.x, y);  // window column r.x
        if (y < a.y || y >= a.y + a.h) {
            std::fill(row, row + r.w, black);
            continue;
        }
        if (r.x < a.x) std::fill(row, row + (std::min(r_end, a.x) - r.x), black);
        if (r_end > a.x + a.w) std::fill(row + (std::max(r.x, a.x + a.w) - r.x), row + r.w, black);
    }
    const int x0 = std::max(r.x, a.x) - a.x, x1 = std::min(r.x + r.w, a.x + a.w) - a.x;
    const int y0 = std::max(r.y, a.y) - a.y, y1 = std::min(r.y + r.h, a.y + a.h) - a.y;
    if (x0 < x1 && y0 < y1) draw(frame, target, x0, x1, y0, y1);
}

void Presenter::draw(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1)
{
    if (look_ != Look::sharp) draw_crt(frame, target, x0, x1, y0, y1);
    else if (kernels_ != nullptr && repeat_x_ > 0) draw_fast(frame, target, x0, x1, y0, y1);
    else if (kernels_ != nullptr && columns_larger_) draw_scaled(frame, target, x0, x1, y0, y1);
    else draw_plain(frame, target, x0, x1, y0, y1);
}

// Each source row made into pixels at the source's width, then through the column taps into
// a line of the window: rows that show one line copy it, the others mix two. The same
// pixels as the plain loops, by the same arithmetic.
void Presenter::draw_scaled(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1)
{
    const int sx0 = columns_[x0].a, sx1 = columns_[x1 - 1].b + 1;
    const int n = x1 - x0;
    uint32_t* px = source_line_.data();
    RowPair cache(line_a_.data(), line_b_.data());
    auto line = [&](int src_row) {
        return cache.get(src_row, [&](uint32_t* out) {
            kernels_->expand(frame.pixels + static_cast<std::ptrdiff_t>(src_row) * src_w_ + sx0, sx1 - sx0, 1, table_,
                             &px, 1);
            kernels_->resample(px, sx0, column_a_.data() + x0, column_w_.data() + x0, out, n);
        });
    };
    for (int y = y0; y < y1; ++y) {
        uint32_t* out = target.at(layout_.area.x + x0, layout_.area.y + y);  // at column x0
        const Tap r = rows_[y];
        if (r.w == 0) std::memcpy(out, line(r.a), sizeof(uint32_t) * n);
        else {
            const uint32_t* a = line(r.a);
            kernels_->blend(a, line(r.b), r.w, out, n, 1);
        }
    }
}

// Each source row expanded into the rows that show it alone, and at the source's width into
// a spare line for the rows that mix it with its neighbour.
void Presenter::draw_fast(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1)
{
    const int k = repeat_x_;
    const int sx0 = x0 / k, sx1 = (x1 + k - 1) / k;
    x0 = sx0 * k;
    const int n = sx1 - sx0;
    // Area column x0 of area row y.
    auto out_row = [&](int y) { return target.at(layout_.area.x + x0, layout_.area.y + y); };
    auto source_row = [&](int r) { return frame.pixels + static_cast<std::ptrdiff_t>(r) * src_w_ + sx0; };
    RowPair cache(line_a_.data(), line_b_.data());
    auto line = [&](int src_row) {
        return cache.get(src_row, [&](uint32_t* out) { kernels_->expand(source_row(src_row), n, 1, table_, &out, 1); });
    };
    uint32_t* outs[kMaxRowsAtOnce];
    for (int y = y0; y < y1;) {
        const Tap r = rows_[y];
        if (r.w == 0) {
            int rows = 0;
            for (; y < y1 && rows < kMaxRowsAtOnce && rows_[y].w == 0 && rows_[y].a == r.a; ++y, ++rows)
                outs[rows] = out_row(y);
            kernels_->expand(source_row(r.a), n, k, table_, outs, rows);
            continue;
        }
        const uint32_t* a = line(r.a);
        const uint32_t* b = line(r.b);
        kernels_->blend(a, b, r.w, out_row(y), n, k);
        ++y;
    }
}

void Presenter::make_crt_line(const Frame& frame, int line, int sx0, int sx1)
{
    const uint8_t* row = frame.pixels + static_cast<std::ptrdiff_t>(line) * src_w_;
    // crt_pixels_ holds columns sx0 - 1 to sx1; past the picture's edges, the edge pixel.
    const int lo = std::max(sx0 - 1, 0), hi = std::min(sx1 + 1, src_w_);
    uint32_t* at = crt_pixels_.data() + (lo - sx0 + 1);
    if (kernels_ != nullptr) kernels_->expand(row + lo, hi - lo, 1, table_, &at, 1);
    else
        for (int x = lo; x < hi; ++x) at[x - lo] = table_.pixel[row[x] & 15];
    uint32_t* px = crt_pixels_.data() + 1;
    if (sx0 == 0) px[-1] = px[0];
    if (sx1 == src_w_) px[sx1 - sx0] = px[sx1 - sx0 - 1];
    crt_->spread(px, sx1 - sx0, crt_pairs_.data(), crt_squares_);
}

// Each row lit from its line's pairs: straight into the target at a whole scale across,
// else at the source's width and then through the column taps.
void Presenter::draw_crt(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1)
{
    const bool whole = repeat_x_ > 0;
    const int k = whole ? repeat_x_ : 1;
    int sx0, sx1;
    if (whole) {
        sx0 = x0 / k;
        sx1 = (x1 + k - 1) / k;
        x0 = sx0 * k;
    } else {
        sx0 = columns_[x0].a;
        sx1 = columns_[x1 - 1].b + 1;
    }
    const int n = sx1 - sx0;
    auto out_row = [&](int y) { return target.at(layout_.area.x + x0, layout_.area.y + y); };  // at column x0
    int made = -1;
    uint32_t* outs[kMaxRowsAtOnce];
    for (int y = y0; y < y1;) {
        const CrtRow& r = crt_rows_[y];
        if (r.line != made) make_crt_line(frame, made = r.line, sx0, sx1);
        if (whole) {
            // Rows of one line with the same weights (where the lines are too fine to show,
            // all of them) are lit once.
            int rows = 0;
            for (; y < y1 && rows < kMaxRowsAtOnce && crt_rows_[y].line == r.line && crt_rows_[y].weights == r.weights;
                 ++y, ++rows)
                outs[rows] = out_row(y);
            crt_->light(crt_pairs_.data(), n, r.weights, outs, rows, k);
            continue;
        }
        uint32_t* out = out_row(y);
        ++y;
        uint32_t* lit_row = crt_lit_.data();
        crt_->light(crt_pairs_.data(), n, r.weights, &lit_row, 1, 1);
        const uint32_t* lit = crt_lit_.data();
        if (kernels_ != nullptr && columns_larger_) {
            kernels_->resample(lit, sx0, column_a_.data() + x0, column_w_.data() + x0, out, x1 - x0);
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const Tap c = columns_[x];
            out[x - x0] = c.w ? blend_pixel(lit[c.a - sx0], lit[c.b - sx0], c.w) : lit[c.a - sx0];
        }
    }
}

void Presenter::draw_plain(const Frame& frame, const Target& target, int x0, int x1, int y0, int y1)
{
    const uint32_t* lut = table_.pixel;
    RowPair cache(line_a_.data(), line_b_.data());
    auto line = [&](int src_row) {
        return cache.get(src_row, [&](uint32_t* out) {
            const uint8_t* row = frame.pixels + static_cast<std::ptrdiff_t>(src_row) * src_w_;
            for (int x = x0; x < x1; ++x) {
                const Tap c = columns_[x];
                const uint32_t p = lut[row[c.a] & 15];
                out[x] = c.w ? blend_pixel(p, lut[row[c.b] & 15], c.w) : p;
            }
        });
    };
    for (int y = y0; y < y1; ++y) {
        uint32_t* out = target.at(layout_.area.x + x0, layout_.area.y + y);  // at column x0
        const Tap r = rows_[y];
        if (r.w == 0) {
            const uint32_t* a = line(r.a);
            std::memcpy(out, a + x0, sizeof(uint32_t) * (x1 - x0));
            continue;
        }
        const uint32_t* a = line(r.a);
        const uint32_t* b = line(r.b);
        for (int x = x0; x < x1; ++x) out[x - x0] = blend_pixel(a[x], b[x], r.w);
    }
}

const std::vector<Rect>& Presenter::present(const Frame& frame, const Target& target, bool full)
{
    prepare(frame, target.width, target.height, target.format, full);
    for (const Rect& r : changed_) draw_rect(frame, target, r);
    return changed_;
}

const std::vector<Rect>& Presenter::prepare(const Frame& frame, int window_w, int window_h, const PixelFormat& format,
                                            bool full)
{
    changed_.clear();
    if (window_w <= 0 || window_h <= 0 || frame.width <= 0 || frame.height <= 0) return changed_;

    const bool same_geometry = valid_ && !full && frame.width == src_w_ && frame.height == src_h_ &&
                               window_w == target_w_ && window_h == target_h_ && same_format(format, format_);
    if (!same_geometry) {
        rebuild(frame, window_w, window_h, format);
        take_all(frame);
        changed_.assign(1, Rect{0, 0, window_w, window_h});
        return changed_;
    }
    // New colours: the lookup is made again, and the pixels that show them drawn; the bars stay.
    uint16_t recoloured = 0;
    for (int c = 0; c < 16; ++c)
        if (frame.colours[c] != colours_[c]) recoloured |= static_cast<uint16_t>(1u << c);
    if (recoloured != 0) set_colours(frame.colours);
    const bool told = frame.changes != nullptr && frame.pixels == drawn_pixels_;
    const bool known = told || (shown_valid_ && frame.pixels == drawn_pixels_);
    if (!known || (told && frame.changes->all())) {
        take_all(frame);
        return changed_;
    }
    if (recoloured != 0) take_colours(frame, recoloured);
    if (told) {
        for (const Rect& r : frame.changes->rects()) take_source_rect(r);
        shown_valid_ = false;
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
            for (int y = ty; y < ty1; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * src_w_ + run;
                std::memcpy(shown_.data() + at, frame.pixels + at, rx1 - run);
            }
            if (Rect o; reach_area(run, rx1, ty, ty1, o))
                changed_.push_back(Rect{layout_.area.x + o.x, layout_.area.y + o.y, o.w, o.h});
            run = -1;
        }
    }
    return changed_;
}

}  // namespace pc
