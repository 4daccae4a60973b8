#include "pc/capture/video_recording.h"

#include <algorithm>
#include <cmath>

#include "pc/formats/video/video_file.h"
#include "pc/machine/machine.h"

namespace pc {
namespace {

constexpr uint64_t kServiceEveryNs = 250'000'000;

}  // namespace

VideoRecording::VideoRecording(Machine& machine, std::string path, Ended ended)
    : machine_(machine),
      path_(std::move(path)),
      ended_(std::move(ended)),
      sound_(machine.settings.volume, [this](const int16_t* samples, std::size_t n) { add_sound(samples, n); }),
      pixels_(static_cast<std::size_t>(kWidth) * kHeight, 0),
      fps_(machine.settings.fps != 0 ? machine.settings.fps : 60)
{
}

std::shared_ptr<VideoRecording> VideoRecording::start(Machine& m, const std::string& path, Ended ended,
                                                      std::string& error)
{
    const auto kind = video_kind_of(path);
    if (!kind) {
        error = "a video file's name ends in .mp4 or .webm";
        return nullptr;
    }
    std::shared_ptr<VideoRecording> r(new VideoRecording(m, path, std::move(ended)));
    auto file = std::make_unique<VideoFile>();
    if (!file->open(path, VideoFormat{.kind = *kind, .width = kWidth, .height = kHeight, .fps = r->fps_}, error)) {
        r->stopped_ = true;  // nothing was recorded, which the caller says
        return nullptr;
    }
    r->sink_ = std::move(file);
    begin(r);
    return r;
}

std::shared_ptr<VideoRecording> VideoRecording::start(Machine& m, std::unique_ptr<VideoSink> sink, Ended ended)
{
    std::shared_ptr<VideoRecording> r(new VideoRecording(m, {}, std::move(ended)));
    r->sink_ = std::move(sink);
    begin(r);
    return r;
}

void VideoRecording::begin(const std::shared_ptr<VideoRecording>& r)
{
    Machine& m = r->machine_;
    r->start_ns_ = m.timeline_ns();
    // The sound starts with the picture; a tone that sounds already sounds from there.
    r->sound_.start_at(static_cast<uint64_t>(std::llround(SpeakerSynth::time_in_samples(r->start_ns_))));
    if (m.speaker.connected()) r->sound_.add(SpeakerTransition{r->start_ns_, m.speaker.divisor()});
    watch(r);
    r->take_picture();
}

// The machine does not keep the recording alive: whoever started it does.
void VideoRecording::watch(const std::shared_ptr<VideoRecording>& self)
{
    Machine& m = self->machine_;
    Machine* mp = &m;
    const std::weak_ptr<VideoRecording> weak = self;
    const auto live = [](const std::weak_ptr<VideoRecording>& w) {
        auto r = w.lock();
        return r && !r->stopped_ ? r : nullptr;
    };
    m.speaker.add_sink([weak, live](const SpeakerTransition& t) {
        if (const auto r = live(weak)) r->sound_.add(t);
    });
    m.screen_watchers.push_back([weak, live](const Screen&, uint64_t at_ns) {
        if (const auto r = live(weak)) r->shown_from(at_ns);
    });
    // A long wait is serviced every quarter of a second, so that its frames are made as it
    // passes rather than all at its end.
    m.wait_watchers.push_back([weak, live, mp](uint64_t at_ns) {
        if (const auto r = live(weak)) {
            r->take_text();
            r->frames_until(at_ns);
            mp->service_due_ns = std::min(mp->service_due_ns, at_ns + kServiceEveryNs);
        }
    });
    m.console.text_sinks.push_back([weak, live, mp](std::string_view bytes) {
        if (const auto r = live(weak)) {
            r->console_.follow_mode(*mp);
            r->console_.text.write(bytes);
            r->text_written();
        }
    });
    m.graphics_closing.push_back([weak, live](const Screen&) {
        if (const auto r = live(weak)) r->text_shown_from(r->machine_.timeline_ns());
    });
    m.shutdown_hooks.push_back([weak] {
        if (const auto r = weak.lock()) r->stop();
    });
}

void VideoRecording::text_written()
{
    // What is written during graphics shows only once they end, which says so itself.
    if (text_waiting_ || machine_.screen.active()) return;
    text_shown_from(machine_.timeline_ns());
}

void VideoRecording::text_shown_from(uint64_t at_ns)
{
    text_waiting_ = true;
    text_from_ns_ = at_ns;
}

uint64_t VideoRecording::frame_time_ns(uint64_t k) const
{
    return start_ns_ + k / fps_ * 1'000'000'000u + k % fps_ * 1'000'000'000u / fps_;
}

void VideoRecording::frames_until(uint64_t at_ns, bool run_goes_on)
{
    if (stopped_) return;
    sound_.settle(at_ns);
    uint64_t count = 0;
    while (frame_time_ns(next_frame_ + count) < at_ns) ++count;
    if (count == 0 || stopped_) return;
    std::string why;
    if (!sink_->add_frames(count, why)) return fail(why);
    next_frame_ += count;
    picture_in_a_frame_ = true;
    if (run_goes_on) sink_->catch_up();
}

void VideoRecording::take_picture()
{
    console_.follow_mode(machine_);  // a graphics mode that ended left the text screen clear
    const bool graphics = machine_.screen.active();
    const uint64_t version = graphics ? machine_.screen.version() : console_.text.version();
    if (graphics == took_graphics_ && version == took_version_) return;
    took_graphics_ = graphics;
    took_version_ = version;
    // The screen's changed rectangles are the window's, cleared as it shows them: the
    // presenter finds what changed since the picture it drew for the video.
    Frame frame = shown_.of(machine_.screen, console_.text);
    frame.changes = nullptr;
    // The presenter mixes the colours it draws channel by channel, which it may as well do
    // in Y'CbCr: the video's colours are worked out for the 16 colours alone.
    for (Rgb& c : frame.colours) {
        const VideoColour v = video_colour(c.r, c.g, c.b);
        c = Rgb{v.cr, v.y, v.cb};
    }
    const auto& changed =
        presenter_.present(frame, Target{pixels_.data(), kWidth, kWidth, kHeight, PixelFormat{16, 8, 0, 0}}, false);
    if (changed.empty()) return;
    sink_->update_picture(pixels_.data(), kWidth, changed);
    picture_in_a_frame_ = false;
}

void VideoRecording::shown_from(uint64_t from_ns)
{
    frames_until(from_ns);
    if (!stopped_) take_picture();
}

void VideoRecording::take_text()
{
    if (!text_waiting_ || machine_.screen.active()) return;
    text_waiting_ = false;
    shown_from(text_from_ns_);
}

void VideoRecording::add_sound(const int16_t* samples, std::size_t n)
{
    if (stopped_) return;
    std::string why;
    if (!sink_->add_sound(samples, n, why)) fail(why);
}

void VideoRecording::fail(const std::string& why)
{
    if (stopped_) return;
    stopped_ = true;
    std::string ignored;
    sink_->finish(ignored);
    if (ended_) ended_(false, why);
}

void VideoRecording::stop()
{
    if (stopped_) return;
    const uint64_t end_ns = machine_.timeline_ns();
    take_text();
    if (machine_.screen.active()) {
        frames_until(end_ns, false);
        if (!stopped_) take_picture();
    }
    frames_until(end_ns, false);
    // What showed last is in the video, however briefly it showed: the score, say, on a
    // run that ends as it prints it.
    std::string why;
    if (!stopped_ && !picture_in_a_frame_) {
        if (!sink_->add_frames(1, why)) return fail(why);
        ++next_frame_;
    }
    if (stopped_) return;
    sound_.finish(end_ns);
    if (stopped_) return;
    stopped_ = true;
    const bool ok = sink_->finish(why);
    if (ended_) ended_(ok, why);
}

}  // namespace pc
