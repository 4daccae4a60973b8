#include "pc/backends/web/page_display.h"

#include <vector>

#include "pc/backends/web/page.h"
#include "pc/backends/web/page_canvas.h"
#include "pc/backends/web/page_key.h"
#include "pc/backends/web/page_speaker.h"
#include "pc/backends/web/page_video.h"
#include "pc/hardware/cp437.h"
#include "pc/hardware/video/colours.h"
#include "pc/hardware/video/text_screen.h"
#include "pc/machine/machine.h"
#include "pc/machine/text_console.h"
#include "pc/machine/waits.h"
#include "pc/render/look.h"
#include "pc/render/shown_frame.h"

namespace pc {
namespace {

constexpr uint64_t kMs = 1'000'000;
// A program that runs without waiting (virtual clock, unpaced frames) still gives the
// browser its turn this often, so the page shows it and stays responsive.
constexpr uint64_t kLongestTurnNs = 12 * kMs;
// A wait that only input or a change of the page ends.
constexpr double kForeverMs = 1e9;
// A tap or click counts as this key.
constexpr uint8_t kTapKey = ' ';

using Console = TextConsole;

class PageDisplay final : public Display {
public:
    explicit PageDisplay(Machine& m) : console_(Console::attach(m))
    {
        // Standard output as text for the page, too: code page 437 as Unicode.
        m.console.text_sinks.push_back([](std::string_view bytes) {
            const std::string text = cp437_bytes_to_utf8(bytes);
            page_output(text.data(), static_cast<int>(text.size()));
        });
        if (m.settings.sound && !m.clock.is_virtual()) speaker_ = std::make_unique<PageSpeaker>(m);
        if (page_video_wanted() != 0) video_ = start_page_video(m);
        canvas_.set_look(m.settings.look);
        page_look(look_name(m.settings.look), 0);
        present(m, true);
        turn_started_ns_ = monotonic_ns();
    }

    void pump(Machine& m) override
    {
        take_input(m);
        if (m.bios_hold.held() != shown_held_) {
            shown_held_ = m.bios_hold.held();
            page_held(shown_held_ ? 1 : 0);
        }
        present(m, false);
        if (speaker_) speaker_->top_up(m.clock.now_ns());
        // A run that never waits gives the browser its turn now and then all the same.
        if (monotonic_ns() - turn_started_ns_ >= kLongestTurnNs) give_turn(m, 0, false);
    }

    void idle_until(Machine& m, uint64_t deadline_ns, int) override
    {
        const bool forever = deadline_ns == UINT64_MAX;
        if (m.clock.is_virtual() && !forever) return;  // virtual time does not pass by waiting
        double ms = kForeverMs;                        // a key, a tap or a change of size ends it
        if (!forever) {
            const uint64_t now = m.clock.now_ns();
            ms = deadline_ns > now ? static_cast<double>(deadline_ns - now) / 1e6 : 0;
        }
        // A delay's end places the speaker's next transition: it must come on time while the
        // speaker is heard or recorded (a precise wait costs the browser a spin of its last
        // ms). The frame's pace and the sound's top-ups may come a little late.
        const bool speaker_kept = (speaker_ && speaker_->heard()) || !m.settings.wav_path.empty();
        bool precise = !forever && deadline_ns == m.last_delay_due_ns && speaker_kept;
        if (speaker_ && speaker_->sounding(m.clock.now_ns()) && ms > PageSpeaker::kTopUpMs) {
            ms = PageSpeaker::kTopUpMs;
            precise = false;
        }
        give_turn(m, ms, precise);
    }

    bool delivers_keys() const override { return true; }

    // The browser paints between turns, now and then for several ms: a delay may end that
    // late. Its speaker transitions still land in time for the page's sound, which lags more.
    uint64_t wake_slack_ns() const override { return PageSpeaker::kLateWakeNs; }

    // The last screen is shown, and the sound made so far is queued to be heard (the bell of
    // the score line, say): the speaker's lag and one top-up more.
    void program_ending(Machine& m, int) override
    {
        present(m, true);
        if (!speaker_ || !speaker_->sounding(m.clock.now_ns())) return;
        const uint64_t top_up_ns = static_cast<uint64_t>(PageSpeaker::kTopUpMs * kMs);
        sleep_serviced(m, m.clock.now_ns() + PageSpeaker::kLagNs + top_up_ns, false);
    }

private:
    // A wait for ms, or while the page is hidden the hold below; the caller's wait then
    // goes on for what it had left.
    void give_turn(Machine& m, double ms, bool precise)
    {
        if (page_hidden()) hold_while_hidden(m);
        else page_wait(ms, precise ? 1 : 0);
        turn_started_ns_ = monotonic_ns();
    }

    // Nobody sees a hidden page: it does no work at all, and the machine's clock stands still
    // as in Pause, so play goes on where it was when the page shows again.
    void hold_while_hidden(Machine& m)
    {
        const bool held = m.clock.held();
        if (!held) m.clock.hold();
        while (page_hidden()) page_wait(kForeverMs, 0);
        if (!held) m.clock.release();
    }

    void take_input(Machine& m)
    {
        char code[32], key[32];
        int modifiers = 0;
        for (;;) {
            const int kind = page_next_input(code, sizeof code, key, sizeof key, &modifiers);
            if (kind == 0) return;
            if (kind == 2) {
                m.bios_hold.type(Key::character(kTapKey), m.keys);
                continue;
            }
            if (kind == 3) {
                next_look();
                continue;
            }
            // Ctrl+F5's screenshot is the page's own: it takes the canvas as shown.
            const KeyMeaning k = map_page_key(code, key, modifiers);
            if (k.kind == KeyMeaning::Kind::key) m.bios_hold.type(k.key, m.keys);
            if (k.hotkey == Hotkey::pause) m.bios_hold.pause();
            if (k.hotkey == Hotkey::next_look) next_look();
        }
    }

    // The next look, drawn at once; the page keeps it for the runs that follow.
    void next_look()
    {
        canvas_.set_look(pc::next_look(canvas_.look()));
        page_look(look_name(canvas_.look()), 1);
        redraw_ = true;
    }

    void present(Machine& m, bool full)
    {
        if (video_) {  // a run replayed for its video shows nowhere else
            if (m.screen.active()) m.screen.clear_changes();
            return;
        }
        full = full || redraw_;
        redraw_ = false;
        console_->follow_mode(m);
        const bool graphics = m.screen.active();
        const uint64_t version = graphics ? m.screen.version() : console_->text.version();
        if (!full && graphics == shown_graphics_ && version == shown_version_) {
            if (canvas_.resize()) canvas_.show(current_frame(m), true);
            return;
        }
        canvas_.show(current_frame(m), full || graphics != shown_graphics_);
        if (graphics) m.screen.clear_changes();
        shown_graphics_ = graphics;
        shown_version_ = version;
    }

    Frame current_frame(Machine& m) { return shown_.of(m.screen, console_->text); }

    std::shared_ptr<Console> console_;
    Canvas canvas_;
    std::unique_ptr<PageSpeaker> speaker_;
    std::shared_ptr<VideoRecording> video_;
    ShownFrame shown_;
    bool shown_graphics_ = false;
    bool shown_held_ = false;  // the page says the program is held
    bool redraw_ = false;      // all of the picture is shown again at the next present
    uint64_t shown_version_ = UINT64_MAX;
    uint64_t turn_started_ns_ = 0;
};

}  // namespace

std::unique_ptr<Display> open_page_display(Machine& machine, std::string&)
{
    return std::make_unique<PageDisplay>(machine);
}

void show_page_message(const std::string& text)
{
    TextScreen screen;
    screen.write(text);
    std::vector<uint8_t> pixels;
    Canvas canvas;
    canvas.show(text_frame(screen, pixels), true);
}

}  // namespace pc
