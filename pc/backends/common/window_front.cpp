#include "pc/backends/common/window_front.h"

#include "pc/capture/screenshots.h"
#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/machine/machine.h"
#include "pc/machine/stdio/console_text.h"
#include "pc/machine/told_user.h"
#include "pc/machine/waits.h"
#include "pc/render/look.h"

namespace pc {
namespace {

using Steady = std::chrono::steady_clock;

constexpr const char* kHeldTitle = "Zapnik \u2014 Paused";
constexpr const char* kLastScreenTitle = "Zapnik \u2014 press a key to close";

}  // namespace

WindowFront::WindowFront()
    : gif_([this](const std::string& line) { show_notice(line); }),
      video_([this](const std::string& line) { show_notice(line); })
{
}

void WindowFront::start(Machine& m)
{
    presenter_.set_look(m.settings.look);
    console_ = TextConsole::attach(m);
}

Frame WindowFront::frame(Machine& m)
{
    console_->follow_mode(m);
    return frame_.of(m.screen, console_->text);
}

void WindowFront::present(Machine& m, bool now)
{
    if (lost_) return;
    const bool graphics = m.screen.active();
    const PictureState picture{graphics, graphics ? m.screen.version() : console_->text.version()};
    if (overlay_.take_notice_down(Steady::now())) redraw_all_ = true;
    switch (present_turn(picture, shown_, now, redraw_all_, Steady::now() - shown_at_)) {
    case PresentTurn::none: return;
    case PresentTurn::later:
        // Its turn on the clock is for nothing while the host is not ready for it.
        pending_ = true;
        host_paces_ = !ready_to_paint();
        return;
    case PresentTurn::now: break;
    }
    host_paces_ = !ready_to_paint();
    pending_ = host_paces_;
    if (host_paces_) return;
    if (!paint(presenter_, frame(m), overlay_, redraw_all_)) {  // all of it when there is something to draw on
        redraw_all_ = true;
        return;
    }
    if (graphics) m.screen.clear_changes();
    shown_ = picture;
    redraw_all_ = false;
    shown_at_ = Steady::now();
}

void WindowFront::idle_until(Machine& m, uint64_t deadline_ns, WakeSource wake)
{
    const auto now = Steady::now();
    WaitAsked asked{.virtual_clock = m.clock.is_virtual(), .now_ns = m.clock.now_ns(), .deadline_ns = deadline_ns};
    if (!lost_ && !overlay_.notice().empty()) asked.notice_in = overlay_.notice_until() - now;  // to take it down
    if (!lost_ && pending_ && !host_paces_) asked.present_in = shown_at_ + kPresentInterval - now;
    const WaitBudget budget = wait_budget(asked);
    switch (budget.kind) {
    case WaitBudget::Kind::none: return;
    case WaitBudget::Kind::clock: m.clock.sleep_until_ns(deadline_ns); return;
    case WaitBudget::Kind::host: wait_for_events(m, deadline_ns, budget.left_ns, wake); return;
    }
}

void WindowFront::take_key(Machine& m, const WindowKey& key)
{
    // At the last screen, a held key's repeats do not close it.
    text_counts_ = key.text_counts && !(last_screen_ && key.repeat);
    if (last_screen_ && key.repeat) return;
    // The key that takes the keys down, and its repeats, do nothing more.
    if (overlay_.takes_key(key.id, key.repeat, key.modifier)) {
        text_counts_ = false;
        if (!key.repeat) redraw_all_ = true;
        return;
    }
    if (key.meaning.kind == KeyMeaning::Kind::key) m.bios_hold.type(key.meaning.key, m.keys);
    if (key.meaning.kind == KeyMeaning::Kind::hotkey) hotkey(m, key.meaning.hotkey, key.repeat);
}

void WindowFront::hotkey(Machine& m, Hotkey hotkey, bool repeat)
{
    // A held Pause holds on; the others act once a press.
    if (repeat && hotkey != Hotkey::pause) return;
    switch (hotkey) {
    case Hotkey::pause:
        // A screensaver takes no key, so no Pause either, which only a key would end.
        if (!last_screen_ && !m.settings.screensaver) m.bios_hold.pause();
        break;
    case Hotkey::show_keys:
        // No key reaches a screensaver, so it has no keys to show; the next key takes them down.
        if (m.settings.screensaver) break;
        overlay_.show_keys(key_lines());
        redraw_all_ = true;
        break;
    case Hotkey::toggle_fullscreen: toggle_fullscreen(); break;
    case Hotkey::screenshot: screenshot(m); break;
    case Hotkey::gif_recording: gif_.toggle(m); break;
    case Hotkey::video_recording: video_.toggle(m); break;
    case Hotkey::next_look:
        presenter_.set_look(next_look(presenter_.look()));
        show_notice(std::string("Look: ") + look_name(presenter_.look()));
        break;
    case Hotkey::none: break;
    }
}

void WindowFront::screenshot(Machine& m)
{
    const WindowSize size = window_size();
    if (size.width <= 0 || size.height <= 0) return;
    show_notice(save_screenshot(frame(m), size.width, size.height, screenshot_folder(m.settings, environment_lookup()),
                                presenter_.look()));
}

void WindowFront::show_notice(const std::string& text, std::chrono::milliseconds shown)
{
    overlay_.show_notice(text, shown, Steady::now());
    redraw_all_ = true;
}

void WindowFront::follow_hold(const Machine& m)
{
    if (m.bios_hold.held() == title_held_) return;
    title_held_ = m.bios_hold.held();
    set_title(title_held_ ? kHeldTitle : kWindowTitle);
}

void WindowFront::program_ending(Machine& m, int)
{
    // Started without a terminal to show it, the last screen stays up until a key, and what
    // the program told the user on standard error, which nobody reads then, shows under it.
    const bool stays = !(m.quit_requested || m.settings.screensaver || is_terminal(0) || is_terminal(1));
    if (stays && !told_user().empty()) {
        overlay_.show_help(told_user());
        redraw_all_ = true;
    }
    present(m, true);
    if (!stays) return;
    set_title(kLastScreenTitle);
    // A key typed after the one that ended play closes it, even when both came in one
    // batch of events (the program was busy, say with fullscreen switches); what is left
    // of the ending key, and a held key's repeats, do not.
    m.keys.drop_current();
    last_screen_ = true;
    sleep_serviced(m, kForeverNs, true);
}

}  // namespace pc
