/*
 * Plays the machine's speaker through PulseAudio's threaded main loop. Two threads meet here: the
 * program's, which reports each speaker change through a sink and calls tone(), and the loop's,
 * which runs the callbacks and the write timer; the loop's lock keeps them apart. open() connects
 * once and waits for the outcome. After that a tone asks StreamPlan whether to connect or open a
 * stream, the state callbacks carry that on, and write_due() re-arms its own timer until the plan
 * closes the stream.
 */
#include "pc/backends/sdl/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "pc/hardware/sound/live_speaker.h"
#include "pc/hardware/sound/stream_plan.h"
#include "pc/machine/machine.h"

namespace pc {
namespace {

constexpr pa_usec_t kConnectTimeoutUs = 2'000'000;
// At most this much is written at once: a thread that was held up catches up in a few writes.
constexpr std::size_t kMostSamples = SpeakerSynth::kRate / 20;
// The server asks for more only after this much was played, so its requests are rare:
// the output writes as the clock allows, not as the server asks.
constexpr uint64_t kRequestNs = 100'000'000;

// Sixteen-bit mono, so two bytes a sample. The division comes before the doubling, which keeps the
// result even, a whole number of samples: at a rate of 48000, 100 ms would be 4800 samples and
// 9600 bytes.
uint32_t bytes_of_ns(uint64_t ns) { return static_cast<uint32_t>(ns * SpeakerSynth::kRate / 1'000'000'000ull * 2); }

class PulseOutput final : public AudioDevice {
public:
    explicit PulseOutput(Machine& m) : machine_(m) {}

    ~PulseOutput() override
    {
        {
            // tone() runs with this mutex held, so once the pointer is cleared no call is under
            // way and no new one can start; the sink itself stays with the speaker.
            const std::lock_guard lock(shared_->mutex);
            shared_->output = nullptr;
        }
        if (loop_ == nullptr) return;
        // Done before the loop's lock is taken, because the timer on the loop's thread has to keep
        // writing meanwhile.
        play_out();
        pa_threaded_mainloop_lock(loop_);
        close_stream();
        drop_context();
        free_dead();
        pa_threaded_mainloop_unlock(loop_);
        // Stopping waits for the loop's thread to end, and that thread needs the lock to get
        // there, so the lock must be released first.
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    double latency_ms() const override { return static_cast<double>(plan_.lag_ns()) / 1e6; }

    bool open(std::string& error)
    {
        loop_ = pa_threaded_mainloop_new();
        if (loop_ == nullptr) {
            error = "PulseAudio: cannot make its main loop";
            return false;
        }
        // Taken before the loop's thread starts, so that no callback runs until the wait below
        // lets go of the lock.
        pa_threaded_mainloop_lock(loop_);
        if (pa_threaded_mainloop_start(loop_) < 0 || !connect()) {
            // Without a context there is no error code to name: either the loop did not start, and
            // connect() was never tried, or the context could not be made.
            error = context_ == nullptr ? "PulseAudio: cannot start"
                                        : std::string("PulseAudio: ") + pa_strerror(pa_context_errno(context_));
            pa_threaded_mainloop_unlock(loop_);
            return false;
        }
        // Wait for the server's answer here, once: later connections are made at a tone and
        // never waited for.
        bool timed_out = false;
        pa_time_event* timeout =
            pa_context_rttime_new(context_, pa_rtclock_now() + kConnectTimeoutUs, &PulseOutput::on_timeout, &timed_out);
        pa_context_state_t state;
        while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) && !timed_out)
            pa_threaded_mainloop_wait(loop_);
        pa_threaded_mainloop_get_api(loop_)->time_free(timeout);
        const bool ready = state == PA_CONTEXT_READY;
        if (!ready)
            error = timed_out ? "PulseAudio: no answer from the server"
                              : std::string("PulseAudio: ") + pa_strerror(pa_context_errno(context_));
        else plan_.connected();
        // While this was set, on_context_state only woke the wait above, which is why
        // plan_.connected() is called here. From now on the callback acts on state changes itself;
        // the switch happens under the lock, so no change falls between the two ways.
        starting_ = false;
        pa_threaded_mainloop_unlock(loop_);
        if (!ready) return false;

        live_ = std::make_shared<LiveSpeaker>(plan_.lag_ns(), machine_.settings.volume);
        // Set without the mutex, since no sink shares the pointer before the next statement.
        shared_->output = this;
        // The sink captures the two shared pointers and not this, because it can be called after
        // the output is gone. A change is recorded in the LiveSpeaker before tone() runs, so a
        // stream that opens for it finds it there. A divisor of 0 is recorded too, but opens
        // nothing.
        machine_.speaker.add_sink([live = live_, shared = shared_](const SpeakerTransition& t) {
            live->add(t);
            if (t.divisor == 0) return;
            const std::lock_guard lock(shared->mutex);
            if (shared->output != nullptr) shared->output->tone();
        });
        return true;
    }

private:
    // What the speaker's sink holds, which outlives the output.
    struct Shared {
        std::mutex mutex;
        PulseOutput* output = nullptr;
    };

    // The program's thread: a tone starts.
    void tone()
    {
        // The locks are taken in this order: Shared's mutex, then the loop's. A callback, which
        // runs with the loop's lock held, must therefore never take Shared's mutex, or the two
        // threads could block each other.
        pa_threaded_mainloop_lock(loop_);
        free_dead();
        switch (plan_.tone(machine_.clock.now_ns())) {
        case StreamPlan::Step::connect:
            // The context of a lost connection is still there and goes first. If the new attempt
            // gets under way, nothing waits for it: on_context_state opens the stream once the
            // server is ready.
            drop_context();
            if (!connect()) plan_.disconnected();
            break;
        case StreamPlan::Step::open_stream: open_stream(); break;
        case StreamPlan::Step::nothing: break;
        }
        pa_threaded_mainloop_unlock(loop_);
    }

    // A connection, under way; false when it cannot even start.
    bool connect()
    {
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Zapnik");
        if (context_ == nullptr) return false;
        pa_context_set_state_callback(context_, &PulseOutput::on_context_state, this);
        // On failure context_ stays set, so that open() can read its error; drop_context() frees
        // it later.
        return pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    }

    void open_stream()
    {
        // Native-endian 16-bit mono, which is how samples_ holds the sound, so it is written
        // without conversion.
        const pa_sample_spec format{PA_SAMPLE_S16NE, SpeakerSynth::kRate, 1};
        stream_ = pa_stream_new(context_, "Speaker", &format, nullptr);
        if (stream_ == nullptr) {
            plan_.stream_lost();
            return;
        }
        pa_stream_set_state_callback(stream_, &PulseOutput::on_stream_state, this);
        const StreamTiming& t = plan_.timing();
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        // The server plays server_block_ns at a time (its sink's latency is tlength less
        // two requests' worth), and starts once what the first write holds is there; after
        // running dry it waits for as much again, so a tone comes late then but whole.
        attr.minreq = bytes_of_ns(kRequestNs);
        // With a server block of 50 ms this asks for 50 + 2 * 100 = 250 ms.
        attr.tlength = bytes_of_ns(t.server_block_ns + 2 * kRequestNs);
        attr.prebuf = bytes_of_ns(plan_.cushion_ns());
        attr.fragsize = static_cast<uint32_t>(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
            // Set aside and not released here, because open_stream() may be running inside a
            // PulseAudio callback.
            dead_streams_.push_back(stream_);
            stream_ = nullptr;
            plan_.stream_lost();
        }
    }

    // The stream is written as the clock allows, every chunk_ns while it is open.
    void write_due()
    {
        // The stream exists from open_stream() on, but takes sound only once the plan counts it as
        // open.
        if (stream_ == nullptr || !plan_.stream_open()) return;
        samples_.resize(kMostSamples);
        const bool held = machine_.clock.held();
        const std::size_t n =
            live_->fill_by_clock(samples_.data(), samples_.size(), machine_.clock.now_ns(), plan_.margin_ns(), held);
        if (n > 0 && pa_stream_write(stream_, samples_.data(), n * 2, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        // Closing also frees the timer, so writing ends here until a later tone opens another
        // stream.
        if (plan_.close_after_write(live_->position_ns(), live_->silent_since_ns(), held)) {
            close_stream();
            return;
        }
        const pa_usec_t now = pa_rtclock_now();
        // Counted from the planned time and not from now, so small delays do not add up, but at
        // least 500 µs ahead, so a late thread does not fire in a burst. Planned at 10000 with a
        // chunk of 5000 µs, a call at 10200 sets 15000; one held up until 18000 sets 18500.
        next_write_us_ = std::max(next_write_us_ + plan_.timing().chunk_ns / 1000, now + 500);
        // The timer fires once for each setting: it is made at the first write and set again after
        // that.
        if (timer_ == nullptr) timer_ = pa_context_rttime_new(context_, next_write_us_, &PulseOutput::on_timer, this);
        else pa_context_rttime_restart(context_, timer_, next_write_us_);
    }

    void close_stream()
    {
        // The timer goes first, so no write_due() comes for a stream that is closing. The caller
        // holds the loop's lock.
        stop_timer();
        if (stream_ == nullptr) return;
        // Without this, the disconnect below could come back through on_stream_state as a lost
        // stream.
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    void stop_timer()
    {
        if (timer_ == nullptr) return;
        pa_threaded_mainloop_get_api(loop_)->time_free(timer_);
        timer_ = nullptr;
    }

    void drop_context()
    {
        close_stream();
        if (context_ == nullptr) return;
        // A connection dropped on purpose must not reach on_context_state, which would report the
        // sound server as gone.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    // Streams that failed, freed outside their own callbacks.
    void free_dead()
    {
        for (pa_stream* s : dead_streams_) pa_stream_unref(s);
        dead_streams_.clear();
    }

    // Closing: let the sound made so far reach the server and be played.
    void play_out()
    {
        // Held only to read the plan. The waits below run without it, since the loop's thread
        // needs it to write the remaining sound.
        pa_threaded_mainloop_lock(loop_);
        const bool sounding = plan_.stream_wanted();
        pa_threaded_mainloop_unlock(loop_);
        if (!sounding) return;
        const uint64_t until = machine_.clock.now_ns();
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        // Waits at most 250 ms for the writing to reach the moment of closing, then sleeps for the
        // plan's lag, so that what was written last is also heard.
        while (live_->position_ns() < until && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::nanoseconds(plan_.lag_ns()));
    }

    static void on_timeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* flag)
    {
        *static_cast<bool*>(flag) = true;
    }

    static void on_timer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        static_cast<PulseOutput*>(self)->write_due();
    }

    static void on_context_state(pa_context* c, void* self_pointer)
    {
        auto* self = static_cast<PulseOutput*>(self_pointer);
        const pa_context_state_t state = pa_context_get_state(c);
        if (self->starting_) {
            pa_threaded_mainloop_signal(self->loop_, 0);
            return;
        }
        // The plan may no longer want a stream by the time the server answers, so its reply
        // decides whether one is opened.
        if (state == PA_CONTEXT_READY) {
            if (self->plan_.connected() == StreamPlan::Step::open_stream) self->open_stream();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            // The timer and stream belong to the lost connection. The context itself is not
            // released inside its own callback; that is left to drop_context(), at the next
            // attempt or on closing.
            self->stop_timer();
            if (self->stream_ != nullptr) {
                pa_stream_set_state_callback(self->stream_, nullptr, nullptr);
                self->dead_streams_.push_back(self->stream_);
                self->stream_ = nullptr;
            }
            if (self->plan_.disconnected())
                std::fprintf(
                    stderr, "zapnik: the sound server went away (%s): playing on silent until a tone finds one again\n",
                    pa_strerror(pa_context_errno(c)));
        }
    }

    static void on_stream_state(pa_stream* s, void* self_pointer)
    {
        auto* self = static_cast<PulseOutput*>(self_pointer);
        // A stream whose connection failed at once sits in dead_streams_ with this callback still
        // set; its events must not touch the current stream.
        if (s != self->stream_) return;
        const pa_stream_state_t state = pa_stream_get_state(s);
        if (state == PA_STREAM_READY) {
            self->plan_.stream_ready();
            // The rhythm starts now: the first write happens at once, and the next is planned one
            // chunk later.
            self->next_write_us_ = pa_rtclock_now();
            self->write_due();
        } else if (!PA_STREAM_IS_GOOD(state)) {
            self->stop_timer();
            pa_stream_set_state_callback(s, nullptr, nullptr);
            self->dead_streams_.push_back(s);
            self->stream_ = nullptr;
            self->plan_.stream_lost();
        }
    }

    Machine& machine_;
    pa_threaded_mainloop* loop_ = nullptr;
    // The rest is the main loop's: touched only with its lock held.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* timer_ = nullptr;
    pa_usec_t next_write_us_ = 0;
    std::vector<pa_stream*> dead_streams_;
    std::vector<int16_t> samples_;
    StreamPlan plan_;
    bool starting_ = true;  // open() waits for the first connection
    std::shared_ptr<LiveSpeaker> live_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace

std::unique_ptr<AudioDevice> open_pulse_output(Machine& machine, std::string& error)
{
    auto output = std::make_unique<PulseOutput>(machine);
    // On failure open() leaves what it had made in place, and the destructor, run by this return,
    // frees it.
    if (!output->open(error)) return nullptr;
    return output;
}

}  // namespace pc
