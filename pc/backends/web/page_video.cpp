#include "pc/backends/web/page_video.h"

#include <algorithm>
#include <cmath>

#include "pc/backends/web/page.h"
#include "pc/machine/machine.h"

namespace pc {
namespace {

// More frames than this waiting for the page's encoder, and the program gives the browser
// its turn until they are fewer: each one holds a whole picture.
constexpr int kMostFramesWaiting = 8;

// A colour as the video holds it: Y'CbCr of BT.709 in the studio range (Y' 16-235, Cb and Cr
// 16-240), put where the presenter puts red, green and blue, which it mixes channel by channel
// as well in these: the conversion is worked out for the 16 colours alone.
Rgb video_colour(Rgb c)
{
    constexpr double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    const double y = (kr * c.r + kg * c.g + kb * c.b) / 255;
    const double cb = (c.b / 255.0 - y) / (2 * (1 - kb));
    const double cr = (c.r / 255.0 - y) / (2 * (1 - kr));
    const auto level = [](double v) { return static_cast<uint8_t>(v + 0.5); };
    return Rgb{level(128 + 224 * cr), level(16 + 219 * y), level(128 + 224 * cb)};
}

}  // namespace

PageVideo::PageVideo(Machine& machine)
    : machine_(machine),
      pixels_(static_cast<std::size_t>(kWidth) * kHeight, 0),
      planes_(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2, 0),
      synth_(machine.settings.volume)
{
}

std::shared_ptr<PageVideo> PageVideo::start(Machine& m)
{
    std::shared_ptr<PageVideo> v(new PageVideo(m));
    v->fps_ = m.settings.fps != 0 ? m.settings.fps : 60;
    v->start_ns_ = m.timeline_ns();
    // The sound starts with the picture; a tone that sounds already sounds from there.
    v->synth_.skip_to(static_cast<uint64_t>(std::llround(SpeakerSynth::time_in_samples(v->start_ns_))));
    if (m.speaker.connected()) {
        v->synth_.add(SpeakerTransition{v->start_ns_, m.speaker.divisor()});
        v->sounding_ = true;
    }
    watch(v);
    v->take_picture();
    return v;
}

// The machine holds the video alive until the program ends.
void PageVideo::watch(const std::shared_ptr<PageVideo>& self)
{
    Machine& m = self->machine_;
    Machine* mp = &m;
    m.speaker.add_sink([self](const SpeakerTransition& t) {
        self->synth_.add(t);
        self->sounding_ = t.divisor != 0;
        self->sound_final(t.time_ns);
    });
    m.screen_watchers.push_back([self](const Screen&, uint64_t at_ns) { self->shown_from(at_ns); });
    m.wait_watchers.push_back([self](uint64_t at_ns) {
        self->take_text();
        self->frames_until(at_ns, true);
        if (!self->sounding_) self->sound_final(at_ns);
    });
    m.console.text_sinks.push_back([self, mp](std::string_view bytes) {
        self->console_.follow_mode(*mp);
        self->console_.text.write(bytes);
        self->text_written();
    });
    m.graphics_closing.push_back([self](const Screen&) { self->text_written(); });
    m.shutdown_hooks.push_back([self] { self->finish(); });
}

uint64_t PageVideo::frame_time_ns(uint64_t k) const
{
    return start_ns_ + k / fps_ * 1'000'000'000u + k % fps_ * 1'000'000'000u / fps_;
}

void PageVideo::text_written()
{
    if (text_waiting_) return;
    text_waiting_ = true;
    text_from_ns_ = machine_.timeline_ns();
}

void PageVideo::frames_until(uint64_t at_ns, bool may_wait)
{
    if (finished_) return;
    uint64_t count = 0;
    while (frame_time_ns(next_frame_ + count) < at_ns) ++count;
    if (count == 0) return;
    int waiting = page_video_frames(planes_.data(), kWidth, kHeight, static_cast<int>(count));
    next_frame_ += count;
    picture_in_a_frame_ = true;
    while (may_wait && waiting > kMostFramesWaiting) {
        page_wait(0, 0);
        waiting = page_video_frames(planes_.data(), kWidth, kHeight, 0);
    }
}

void PageVideo::take_picture()
{
    console_.follow_mode(machine_);  // a graphics mode that ended left the text screen clear
    const bool graphics = machine_.screen.active();
    const uint64_t version = graphics ? machine_.screen.version() : console_.text.version();
    if (graphics == took_graphics_ && version == took_version_) return;
    took_graphics_ = graphics;
    took_version_ = version;
    // The screen's changed rectangles are the page's canvas's: the presenter finds what
    // changed since the picture it drew for the video.
    Frame frame = shown_.of(machine_.screen, console_.text);
    frame.changes = nullptr;
    for (Rgb& c : frame.colours) c = video_colour(c);
    const auto& changed =
        presenter_.present(frame, Target{pixels_.data(), kWidth, kWidth, kHeight, PixelFormat{16, 8, 0, 0}}, false);
    if (changed.empty()) return;
    to_planes(changed);
    picture_in_a_frame_ = false;
}

void PageVideo::to_planes(const std::vector<Rect>& changed)
{
    uint8_t* const luma = planes_.data();
    uint8_t* const cb = luma + static_cast<std::size_t>(kWidth) * kHeight;
    uint8_t* const cr = cb + static_cast<std::size_t>(kWidth / 2) * (kHeight / 2);
    for (const Rect& r : changed) {
        // Whole 2 x 2 blocks: a rectangle at an odd place takes its neighbour's half too.
        const int x0 = r.x & ~1, y0 = r.y & ~1;
        const int x1 = std::min(kWidth, (r.x + r.w + 1) & ~1), y1 = std::min(kHeight, (r.y + r.h + 1) & ~1);
        for (int y = y0; y < y1; y += 2) {
            const uint32_t* top = pixels_.data() + static_cast<std::size_t>(y) * kWidth;
            const uint32_t* bottom = top + kWidth;
            uint8_t* luma_top = luma + static_cast<std::size_t>(y) * kWidth;
            uint8_t* luma_bottom = luma_top + kWidth;
            const std::size_t chroma_row = static_cast<std::size_t>(y / 2) * (kWidth / 2);
            for (int x = x0; x < x1; x += 2) {
                const uint32_t p[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
                luma_top[x] = static_cast<uint8_t>(p[0] >> 8);
                luma_top[x + 1] = static_cast<uint8_t>(p[1] >> 8);
                luma_bottom[x] = static_cast<uint8_t>(p[2] >> 8);
                luma_bottom[x + 1] = static_cast<uint8_t>(p[3] >> 8);
                unsigned b = 2, rr = 2;  // rounded
                for (const uint32_t q : p) {
                    b += q & 0xFF;
                    rr += (q >> 16) & 0xFF;
                }
                cb[chroma_row + x / 2] = static_cast<uint8_t>(b / 4);
                cr[chroma_row + x / 2] = static_cast<uint8_t>(rr / 4);
            }
        }
    }
}

void PageVideo::shown_from(uint64_t from_ns)
{
    frames_until(from_ns, true);
    take_picture();
}

void PageVideo::take_text()
{
    if (!text_waiting_ || machine_.screen.active()) return;
    text_waiting_ = false;
    shown_from(text_from_ns_);
}

void PageVideo::sound_final(uint64_t now_ns)
{
    if (finished_) return;
    // Later transitions come at this time or after it; what lies before its edge's reach is final.
    const double at = std::floor(SpeakerSynth::time_in_samples(now_ns)) - SpeakerSynth::kHalfWidth;
    if (at > 0) sound_to(static_cast<uint64_t>(at));
}

void PageVideo::sound_to(uint64_t sample)
{
    constexpr std::size_t kChunk = 4800;  // 100 ms
    while (synth_.position() < sample) {
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(kChunk, sample - synth_.position()));
        samples_.resize(n);
        synth_.render(samples_.data(), n);
        page_video_sound(samples_.data(), static_cast<int>(n));
    }
}

void PageVideo::finish()
{
    if (finished_) return;
    const uint64_t end_ns = machine_.timeline_ns();
    take_text();
    if (machine_.screen.active()) {
        frames_until(end_ns, false);
        take_picture();
    }
    frames_until(end_ns, false);
    // What showed last is in the video, however briefly it showed: the score, say, on a run
    // that ends as it prints it.
    if (!picture_in_a_frame_) {
        page_video_frames(planes_.data(), kWidth, kHeight, 1);
        ++next_frame_;
        picture_in_a_frame_ = true;
    }
    // The sound to the end, and the last edge's tail.
    const auto end = static_cast<uint64_t>(std::ceil(SpeakerSynth::time_in_samples(end_ns)));
    sound_to(end + SpeakerSynth::kHalfWidth + 1);
    finished_ = true;
    page_video_end();
}

}  // namespace pc
