#include "pc/formats/animation_frames.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr uint64_t kNsPerHundredth = 10'000'000;

// same[a][b]: colour a of the first palette looks like colour b of the second.
using SameColours = std::array<std::array<bool, 16>, 16>;

// The first and the last place where a and b (n bytes) differ, eight bytes at a time; false
// when they do not.
bool differences(const uint8_t* a, const uint8_t* b, int n, int& first, int& last)
{
    const auto word = [](const uint8_t* p) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    int i = 0;
    while (i + 8 <= n && word(a + i) == word(b + i)) i += 8;
    while (i < n && a[i] == b[i]) ++i;
    if (i == n) return false;
    first = i;
    int j = n;
    while (j - 8 >= i && word(a + j - 8) == word(b + j - 8)) j -= 8;
    while (a[j - 1] == b[j - 1]) --j;
    last = j - 1;
    return true;
}

SameColours same_colours(const std::array<Rgb, 16>& first, const std::array<Rgb, 16>& second)
{
    SameColours same{};
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) same[a][b] = first[a] == second[b];
    return same;
}

}  // namespace

uint64_t AnimationFrames::hundredths(uint64_t at_ns) const
{
    return at_ns > start_ns_ ? (at_ns - start_ns_) / kNsPerHundredth : 0;
}

void AnimationFrames::show(const ShownPicture& picture, uint64_t at_ns)
{
    if (finished_) return;
    if (!started_) {
        // The memory first: when there is none, nothing has started, and finish has no
        // frame to write from a picture that is not there.
        pending_.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
        started_ = true;
        width_ = picture.width;
        height_ = picture.height;
        start_ns_ = at_ns;
        take_as_pending(picture);
        pending_cs_ = 0;
        return;
    }
    if (picture.width != width_ || picture.height != height_) {
        finish(at_ns);
        return;
    }
    if (same_as_pending(picture)) return;
    const uint64_t now_cs = hundredths(at_ns);
    // Too soon after the pending picture began: the new one takes its place and its time.
    if (now_cs - pending_cs_ >= kMinDelayCs) {
        emit(now_cs - pending_cs_);
        pending_cs_ = now_cs;
    }
    take_as_pending(picture);
}

void AnimationFrames::finish(uint64_t at_ns)
{
    if (started_ && !finished_) emit(hundredths(at_ns) - pending_cs_);
    finished_ = true;
}

bool AnimationFrames::same_as_pending(const ShownPicture& picture) const
{
    return picture.colours == pending_colours_ && std::memcmp(picture.pixels, pending_.data(), pending_.size()) == 0;
}

void AnimationFrames::take_as_pending(const ShownPicture& picture)
{
    // Only a few rows change from one picture to the next: copy just those.
    const auto w = static_cast<std::size_t>(width_);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* from = picture.pixels + y * w;
        uint8_t* to = pending_.data() + y * w;
        if (std::memcmp(from, to, w) != 0) std::memcpy(to, from, w);
    }
    pending_colours_ = picture.colours;
}

void AnimationFrames::emit(uint64_t delay_cs)
{
    const auto w = static_cast<std::size_t>(width_);
    Rect& r = frame_.rect;
    if (!shown_any_) {
        r = Rect{0, 0, width_, height_};
        frame_.pixels = pending_;
        shown_.assign(pending_.size(), 0);
    } else {
        // The box of every pixel that looks different now: a new colour number, or one
        // whose entry shows another colour (a palette change).
        const SameColours same = same_colours(shown_colours_, pending_colours_);
        const bool palette_same = shown_colours_ == pending_colours_;
        int left = width_, right = -1, top = -1, bottom = -1;
        for (int y = 0; y < height_; ++y) {
            const uint8_t* was = shown_.data() + y * w;
            const uint8_t* now = pending_.data() + y * w;
            int x0 = 0, x1 = width_ - 1;
            if (palette_same) {  // the usual frame: only colour numbers change
                if (std::memcmp(was, now, w) == 0 || !differences(was, now, width_, x0, x1)) continue;
            } else {
                while (x0 < width_ && same[was[x0] & 15][now[x0] & 15]) ++x0;
                if (x0 == width_) continue;
                while (same[was[x1] & 15][now[x1] & 15]) --x1;
            }
            left = std::min(left, x0);
            right = std::max(right, x1);
            if (top < 0) top = y;
            bottom = y;
        }
        if (top < 0) {
            r = Rect{0, 0, 1, 1};  // nothing looks different: one see-through pixel
            frame_.pixels.assign(1, kSeeThrough);
        } else {
            r = Rect{left, top, right - left + 1, bottom - top + 1};
            frame_.pixels.resize(static_cast<std::size_t>(r.w) * r.h);
            // Locals, not members: stores through a byte pointer could change any member.
            const Rect box = r;
            uint8_t* out = frame_.pixels.data();
            for (int y = box.y; y < box.y + box.h; ++y, out += box.w) {
                const uint8_t* was = shown_.data() + y * w + box.x;
                const uint8_t* now = pending_.data() + y * w + box.x;
                if (palette_same)
                    for (int x = 0; x < box.w; ++x) out[x] = was[x] == now[x] ? kSeeThrough : now[x];
                else
                    for (int x = 0; x < box.w; ++x) out[x] = same[was[x] & 15][now[x] & 15] ? kSeeThrough : now[x] & 15;
            }
        }
    }
    frame_.colours = pending_colours_;
    frame_.delay_cs = static_cast<unsigned>(std::min<uint64_t>(delay_cs, kMaxDelayCs));
    sink_(frame_);
    const Rect drawn = r;
    // A still longer than one frame can hold goes on in empty frames.
    for (uint64_t left_cs = delay_cs - frame_.delay_cs; left_cs > 0; left_cs -= frame_.delay_cs) {
        frame_.rect = Rect{0, 0, 1, 1};
        frame_.pixels.assign(1, kSeeThrough);
        frame_.delay_cs = static_cast<unsigned>(std::min<uint64_t>(left_cs, kMaxDelayCs));
        sink_(frame_);
    }
    for (int y = drawn.y; y < drawn.y + drawn.h; ++y)
        std::memcpy(shown_.data() + y * w + drawn.x, pending_.data() + y * w + drawn.x,
                    static_cast<std::size_t>(drawn.w));
    shown_colours_ = pending_colours_;
    shown_any_ = true;
}

}  // namespace pc
