#include "pc/backends/sdl/window_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "pc/backends/sdl/adopted_window.h"
#include "pc/backends/sdl/audio_device.h"
#include "pc/backends/sdl/key_map.h"
#include "pc/backends/sdl/quiet_stderr.h"
#include "pc/backends/sdl/window_icon.h"
#include "pc/backends/sdl/window_memory.h"
#include "pc/backends/sdl/x11_painter.h"
#include "pc/backends/sdl/x11_title.h"
#include "pc/backends/sdl/x_connection_loss.h"
#include "pc/capture/hotkey_gif.h"
#include "pc/capture/screenshots.h"
#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/hardware/video/colours.h"
#include "pc/hardware/video/text_screen.h"
#include "pc/machine/machine.h"
#include "pc/machine/text_console.h"
#include "pc/machine/waits.h"
#include "pc/render/notice.h"
#include "pc/render/overlay.h"
#include "pc/render/presenter.h"
#include "pc/render/shown_frame.h"

namespace pc {
namespace {

constexpr uint64_t kMs = 1'000'000;
// The picture is shown at most this often; changes in between wait for the next turn.
constexpr auto kPresentInterval = std::chrono::microseconds(8000);
// Waits shorter than this sleep on the clock alone, to end on time.
constexpr uint64_t kShortWaitNs = 2 * kMs;
// With the display lost, a wait for ever looks at standard input this often.
constexpr uint64_t kLostSliceNs = 10 * kMs;
constexpr const char* kTitle = "Zapnik";
constexpr const char* kHeldTitle = "Zapnik \u2014 Paused";
// How long the window shows where a screenshot went.
constexpr auto kNoticeTime = std::chrono::milliseconds(2000);
// How long the first run's hint shows.
constexpr auto kHintTime = std::chrono::milliseconds(4000);

// The text screen, shared with the machine's text sink, which may outlive the window.
using Console = TextConsole;

// SDL's X11 driver gives up without a word when it cannot have the descriptors it needs (two
// connections to the server and a pipe), and SDL falls back on windows nobody sees: ": Too
// many open files" when as many cannot be had now, else nothing.
std::string descriptors_short()
{
    int fds[3] = {-1, -1, -1};
    int why = 0;
    for (int& fd : fds)
        if ((fd = dup(STDERR_FILENO)) < 0 && why == 0) why = errno;
    for (const int fd : fds)
        if (fd >= 0) ::close(fd);
    return why == EMFILE || why == ENFILE ? std::string(": ") + std::strerror(why) : std::string();
}

class WindowDisplay final : public Display {
public:
    ~WindowDisplay() override
    {
        gif_.stop();
        audio_.reset();
        painter_.reset();  // before the window it draws on goes
        if (memory_) memory_->keep(window_);
        SDL_FreeSurface(shadow_);
        // A lost display takes no more calls: what SDL holds of it goes with the process.
        if (lost_) return;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool open(Machine& m, std::string& why)
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the machine handles signals itself
        watch_x_errors();
        {
            const QuietStderr quiet;
            if (SDL_Init(SDL_INIT_VIDEO) != 0) {
                why = SDL_GetError();
                return false;
            }
        }
        // With no desktop, SDL falls back on windows that nobody sees; unless asked for
        // by name, those are no display at all.
        const std::string driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
            (asked == nullptr || driver != asked)) {
            const char* x_display = std::getenv("DISPLAY");
            why = x_display == nullptr || *x_display == '\0'
                      ? "no desktop to open a window on (DISPLAY is not set)"
                      : std::string("cannot open a window on DISPLAY=") + x_display + descriptors_short();
            return false;
        }
        // Where SDL draws (on X11 only when the painter cannot), straight into the window's
        // shared-memory image: SDL's default puts the window's pixels through OpenGL, which
        // costs a core's worth on a software rasteriser.
        if (driver == "x11") SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);

        const bool given = m.settings.manager_window.kind != ManagerWindow::Kind::none;  // a screensaver's
        // A screensaver's preview is the manager's to place, and is not remembered.
        if (!given) memory_.emplace(m.settings.screensaver ? std::string() : window_state_path(environment_lookup()));
        const WindowPlacement place = given ? WindowPlacement{} : memory_->placement(m.settings);
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const int x = place.placed ? place.window.x : SDL_WINDOWPOS_CENTERED;
        const int y = place.placed ? place.window.y : SDL_WINDOWPOS_CENTERED;
        window_ = given ? adopt_manager_window(m.settings.manager_window, why)
                        : SDL_CreateWindow(kTitle, x, y, place.window.w, place.window.h, flags);
        if (window_ == nullptr && given) return false;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window_ != nullptr && SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
            x11_display_ = info.info.x11.display;
            x11_fd_ = ConnectionNumber(x11_display_);
            painter_ = X11Painter::open(DisplayString(x11_display_), info.info.x11.window);
        }
        // SDL's window surface is made only where the painter cannot draw: it is as big as the window.
        if (window_ == nullptr || (painter_ == nullptr && SDL_GetWindowSurface(window_) == nullptr)) {
            why = SDL_GetError();
            return false;
        }
        if (!given) {  // another program's window keeps its own
            SDL_SetWindowMinimumSize(window_, 320, 240);
            set_icon();
            memory_->opened(window_, place);
            // The first run where a run leaves a state, the keys are pointed out.
            if (memory_->first_run()) show_notice("F1: keys", kHintTime);
        }
        presenter_.set_look(m.settings.look);
        SDL_StartTextInput();

        if (x11_display_ != nullptr) {
            if (!given) x11_window_ = info.info.x11.window;  // a manager's window keeps its name
            if (!given) set_title(kTitle);
            // A screensaver manager destroys its window when it is done: that closes it,
            // as before, and is no loss.
            watch_x_connection(x11_display_, given ? 0 : info.info.x11.window);
        }

        console_ = Console::attach(m);

        if (m.settings.sound && !m.clock.is_virtual()) {
            std::string audio_why;
            audio_ = open_audio_device(m, audio_why);
            if (!audio_) std::fprintf(stderr, "zapnik: no audio device (%s): running silent\n", audio_why.c_str());
        }
        present(m, true);
        return true;
    }

    // Shows what changed, then takes the events, the ones that came while it was shown too;
    // what they change is shown at once.
    void pump(Machine& m) override
    {
        if (display_lost(m)) return;
        present(m, false);
        // Only a wait finds X quiet; on the virtual clock the machine never waits.
        if (!quiet_ || m.clock.is_virtual()) quiet_ = !events_may_wait();
        if (quiet_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(m, e);
        if (display_lost(m)) return;
        title_for_hold(m);
        present(m, false);
    }

    // The title tells when the BIOS holds the program.
    void title_for_hold(const Machine& m)
    {
        if (m.bios_hold.held() == title_held_) return;
        title_held_ = m.bios_hold.held();
        set_title(title_held_ ? kHeldTitle : kTitle);
        quiet_ = false;
    }

    // On X11, every event of SDL's comes from the X connection: with none queued there or in
    // SDL, a pump of SDL's events (several calls to the system) would find nothing. Looking
    // sends what waits to be sent and reads once.
    bool events_may_wait()
    {
        return x11_display_ == nullptr || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
               XEventsQueued(x11_display_, QueuedAfterFlush) > 0;
    }

    void idle_until(Machine& m, uint64_t deadline_ns, int watch_fd) override
    {
        const bool forever = deadline_ns == UINT64_MAX;
        if (m.clock.is_virtual() && !forever) return;  // virtual time does not pass by waiting
        if (lost_) {  // nothing comes from a lost display: the clock and watch_fd alone
            m.clock.sleep_until_ns(std::min(deadline_ns, m.clock.now_ns() + kLostSliceNs));
            return;
        }
        int64_t left_ns = -1;  // -1: no limit
        if (!forever) {
            const uint64_t now = m.clock.now_ns();
            left_ns = deadline_ns > now ? static_cast<int64_t>(deadline_ns - now) : 0;
        }
        if (!overlay_.notice().empty()) {  // wake to take the notice down
            const auto due = std::chrono::duration_cast<std::chrono::nanoseconds>(overlay_.notice_until() -
                                                                                  std::chrono::steady_clock::now());
            const int64_t notice_ns = std::max<int64_t>(0, due.count());
            if (left_ns < 0 || notice_ns < left_ns) left_ns = notice_ns;
        }
        if (pending_) {
            const auto due = std::chrono::duration_cast<std::chrono::nanoseconds>(last_present_ + kPresentInterval -
                                                                                  std::chrono::steady_clock::now());
            const int64_t present_ns = std::max<int64_t>(0, due.count());
            if (left_ns < 0 || present_ns < left_ns) left_ns = present_ns;
        } else if (!forever && left_ns < static_cast<int64_t>(kShortWaitNs)) {
            m.clock.sleep_until_ns(deadline_ns);
            return;
        }

        if (x11_fd_ >= 0) {
            // Events that X already read (while the picture was sent, say) wait in its queue,
            // where polling the connection cannot see them; pump() has just looked there
            // unless something was drawn since.
            if (!quiet_ && events_may_wait()) return;
            pollfd fds[2] = {{x11_fd_, POLLIN, 0}, {watch_fd, POLLIN, 0}};
            const timespec ts = timespec_of_ns(static_cast<uint64_t>(std::max<int64_t>(left_ns, 0)));
            // Nothing came while asleep: X's queue is as empty as it was when last looked at.
            quiet_ = ppoll(fds, watch_fd >= 0 ? 2 : 1, left_ns < 0 ? nullptr : &ts, nullptr) == 0;
            return;
        }
        // Other video drivers: wait for their events in slices, looking at watch_fd between.
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        const int slice_ms =
            left_ns < 0 ? 10 : static_cast<int>(std::min<int64_t>(10, left_ns / static_cast<int64_t>(kMs)));
        if (watch_fd >= 0) {
            pollfd p{watch_fd, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) return;
        }
        if (slice_ms > 0) SDL_WaitEventTimeout(nullptr, slice_ms);
        else if (!forever) m.clock.sleep_until_ns(deadline_ns);
    }

    bool delivers_keys() const override { return !lost_; }

    void program_ending(Machine& m, int) override
    {
        if (display_lost(m)) return;
        present(m, true);
        // Started without a terminal to show it, the last screen stays up until a key.
        if (m.quit_requested || m.settings.screensaver || isatty(STDIN_FILENO) || isatty(STDOUT_FILENO)) return;
        set_title("Zapnik \u2014 press a key to close");
        // A key typed after the one that ended play closes it, even when both came in one
        // batch of events (the program was busy, say with fullscreen switches); what is left
        // of the ending key, and a held key's repeats, do not.
        quiet_ = false;
        m.keys.drop_current();
        last_screen_ = true;
        sleep_serviced(m, kForeverNs, true);
    }

private:
    // Once the X display is lost it is never called again: play ends as when the window is
    // closed, the outputs are completed, and the program's status says so.
    bool display_lost(Machine& m)
    {
        if (lost_) return true;
        const char* what = x_display_lost();
        if (what == nullptr) return false;
        lost_ = true;
        m.run_faulted = true;
        m.quit_requested = true;
        std::fprintf(stderr, "zapnik: the display was lost (%s); %s\n", what,
                     m.screen.active() ? "play ends" : "the program ends");
        return true;
    }

    void handle(Machine& m, const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_QUIT: m.quit_requested = true; break;
        case SDL_SYSWMEVENT:  // only a given window's: its manager destroying it closes it
            if (manager_window_destroyed(e)) m.quit_requested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) m.quit_requested = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                redraw_all_ = true;
            if (memory_ && (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                memory_->follow(window_);
            break;
        case SDL_KEYDOWN: {
            // Whether this key's text counts is judged by the modifiers held when it went
            // down: SDL's state when the text is handled may include keys pressed after it.
            text_counts_ = text_counts(e.key.keysym.mod) && !(last_screen_ && e.key.repeat);
            if (last_screen_ && e.key.repeat) break;
            // The key that takes the keys down, and its repeats, do nothing more.
            if (overlay_.takes_key(static_cast<uint32_t>(e.key.keysym.sym), e.key.repeat != 0,
                                   is_modifier(e.key.keysym.sym))) {
                text_counts_ = false;
                if (e.key.repeat == 0) redraw_all_ = true;
                break;
            }
            const KeyMeaning r = map_key_down(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
            // No key reaches a screensaver, so it has no keys to show.
            if (r.hotkey == Hotkey::show_keys && e.key.repeat == 0 && !m.settings.screensaver) show_keys(true);
            if (r.kind == KeyMeaning::Kind::key) m.bios_hold.type(r.key, m.keys);
            // A screensaver takes no key, so no Pause either, which only a key would end.
            if (r.hotkey == Hotkey::pause && !last_screen_ && !m.settings.screensaver) m.bios_hold.pause();
            if (r.hotkey == Hotkey::toggle_fullscreen && e.key.repeat == 0) toggle_fullscreen();
            if (r.hotkey == Hotkey::screenshot && e.key.repeat == 0) screenshot(m);
            if (r.hotkey == Hotkey::gif_recording && e.key.repeat == 0) gif_.toggle(m);
            if (r.hotkey == Hotkey::next_look && e.key.repeat == 0) {
                presenter_.set_look(next_look(presenter_.look()));
                show_notice(std::string("Look: ") + look_name(presenter_.look()));
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (text_counts_)
                for (const Key& k : map_text(e.text.text)) m.bios_hold.type(k, m.keys);
            break;
        default: break;
        }
    }

    // What the machine shows now: the graphics screen while it is on, else the text screen.
    Frame frame(Machine& m)
    {
        console_->follow_mode(m);
        return shown_.of(m.screen, console_->text);
    }

    void present(Machine& m, bool now)
    {
        if (lost_) return;
        const bool graphics = m.screen.active();
        const uint64_t version = graphics ? m.screen.version() : console_->text.version();
        if (overlay_.take_notice_down(std::chrono::steady_clock::now())) redraw_all_ = true;
        const bool changed = redraw_all_ || graphics != shown_graphics_ || version != shown_version_;
        if (!changed && !now) return;
        // A switch between text and graphics is shown at once: it is what a key leads to.
        const bool switched = graphics != shown_graphics_;
        if (!now && !redraw_all_ && !switched && std::chrono::steady_clock::now() - last_present_ < kPresentInterval) {
            pending_ = true;
            return;
        }
        if (painter_ != nullptr) {  // on a connection of its own: SDL's stays quiet
            paint(m, graphics, version);
            return;
        }
        quiet_ = false;  // what follows talks to X, and may read events
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) {  // nothing to draw on now; all of it when there is
            pending_ = false;
            redraw_all_ = true;
            return;
        }
        const Frame pic = frame(m);
        const bool direct = surface->format->BytesPerPixel == 4;
        if (!direct && (shadow_ == nullptr || shadow_->w != surface->w || shadow_->h != surface->h)) {
            // A desktop that is not 32 bits deep: draw into a 32-bit image and convert.
            SDL_FreeSurface(shadow_);
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
            redraw_all_ = true;
            if (shadow_ == nullptr) return;
        }
        const bool lock = direct && SDL_MUSTLOCK(surface);
        if (lock) SDL_LockSurface(surface);
        const std::vector<Rect>* rects = &presenter_.present(pic, target_of(direct ? surface : shadow_), redraw_all_);
        if (!direct)
            for (const Rect& r : *rects) {
                SDL_Rect sr{r.x, r.y, r.w, r.h};
                SDL_BlitSurface(shadow_, &sr, surface, &sr);
            }
        if (lock) SDL_UnlockSurface(surface);
        sdl_rects_.clear();
        for (const Rect& r : *rects) sdl_rects_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
        if (!sdl_rects_.empty() || redraw_all_) {
            const std::size_t drawn = sdl_rects_.size();
            overlay_text(direct ? surface : shadow_, sdl_rects_);
            if (!direct)
                for (std::size_t i = drawn; i < sdl_rects_.size(); ++i)
                    SDL_BlitSurface(shadow_, &sdl_rects_[i], surface, &sdl_rects_[i]);
        }
        if (!sdl_rects_.empty())
            SDL_UpdateWindowSurfaceRects(window_, sdl_rects_.data(), static_cast<int>(sdl_rects_.size()));
        shown(m, graphics, version);
    }

    void shown(Machine& m, bool graphics, uint64_t version)
    {
        if (graphics) m.screen.clear_changes();
        shown_graphics_ = graphics;
        shown_version_ = version;
        redraw_all_ = false;
        pending_ = false;
        last_present_ = std::chrono::steady_clock::now();
    }

    // Through the painter: what changed, and the keys and the notice over it, last (in one
    // rectangle when they overlap).
    void paint(Machine& m, bool graphics, uint64_t version)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const Frame pic = frame(m);
        paint_rects_ = presenter_.prepare(pic, w, h, painter_->format(), redraw_all_);
        const Rect box = overlay_.keys().empty() ? Rect{} : text_box_area(w, h, overlay_.keys());
        const Rect notice = overlay_.notice().empty() ? Rect{} : notice_area(w, h, overlay_.notice());
        if (!paint_rects_.empty() || redraw_all_) {
            if (!box.empty() && !notice.empty() && overlap(box, notice)) {
                paint_rects_.push_back(bounding(box, notice));
            } else {
                for (const Rect& r : {box, notice})
                    if (!r.empty()) paint_rects_.push_back(r);
            }
        }
        painter_->paint(paint_rects_, w, h, [&](const Target& target, const Rect& band) {
            presenter_.draw_rect(pic, target, band);
            if (!box.empty() && inside(box, band)) draw_text_box(target, overlay_.keys());
            if (!notice.empty() && inside(notice, band)) draw_notice(target, overlay_.notice());
        });
        shown(m, graphics, version);
    }

    static bool inside(const Rect& a, const Rect& b)
    {
        return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
    }
    static bool overlap(const Rect& a, const Rect& b)
    {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }

    // SDL keeps the title for the other video drivers; on X it is put right after, in UTF-8.
    void set_title(const char* title)
    {
        SDL_SetWindowTitle(window_, title);
        if (x11_window_ != 0) set_x11_title(x11_display_, x11_window_, title);
    }

    void set_icon()
    {
        auto* pixels = const_cast<uint8_t*>(kWindowIcon.rgba.data());  // SDL only reads them
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, kWindowIcon.width, kWindowIcon.height, 32,
                                                               kWindowIcon.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (icon == nullptr) return;
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

    static Target target_of(SDL_Surface* s)
    {
        PixelFormat f{s->format->Rshift, s->format->Gshift, s->format->Bshift, s->format->Amask};
        return Target{static_cast<uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h, f};
    }

    void toggle_fullscreen()
    {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        if (memory_) memory_->follow(window_);  // the window as it is left
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        quiet_ = false;
        redraw_all_ = true;
    }

    void screenshot(Machine& m)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w <= 0 || h <= 0) return;
        show_notice(
            save_screenshot(frame(m), w, h, screenshot_folder(m.settings, environment_lookup()), presenter_.look()));
    }

    // The notice stays up for a while over the picture, then the picture is shown whole.
    void show_notice(const std::string& text, std::chrono::milliseconds shown = kNoticeTime)
    {
        overlay_.show_notice(text, shown, std::chrono::steady_clock::now());
        redraw_all_ = true;
    }

    // Puts the keys and the notice over what present drew; present takes the notice down
    // when its time is up, a key the keys.
    void overlay_text(SDL_Surface* surface, std::vector<SDL_Rect>& changed)
    {
        const std::string& notice = overlay_.notice();
        const std::vector<std::string>& keys = overlay_.keys();
        if (notice.empty() && keys.empty()) return;
        const bool lock = SDL_MUSTLOCK(surface);
        if (lock) SDL_LockSurface(surface);
        if (!keys.empty()) draw_text_box(target_of(surface), keys);
        if (!notice.empty()) draw_notice(target_of(surface), notice);
        if (lock) SDL_UnlockSurface(surface);
        for (const Rect r : {keys.empty() ? Rect{} : text_box_area(surface->w, surface->h, keys),
                             notice.empty() ? Rect{} : notice_area(surface->w, surface->h, notice)})
            if (!r.empty()) changed.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    }

    // F1 shows the keys over the picture, and the next key takes them down.
    void show_keys(bool shown)
    {
        if (shown) overlay_.show_keys(key_lines(KeysOf::window));
        else overlay_.hide_keys();
        redraw_all_ = true;
    }

    SDL_Window* window_ = nullptr;
    SDL_Surface* shadow_ = nullptr;
    ::Display* x11_display_ = nullptr;
    ::Window x11_window_ = 0;  // the window's own, when it is X's and not a manager's
    bool lost_ = false;        // the X display went away
    // X's queue was found empty, and since then nothing was sent to X nor came from it.
    bool quiet_ = false;
    int x11_fd_ = -1;
    std::shared_ptr<Console> console_;
    ShownFrame shown_;
    Presenter presenter_;
    std::vector<SDL_Rect> sdl_rects_;
    std::unique_ptr<X11Painter> painter_;  // on X11 it draws, and SDL's window surface is never made
    std::vector<Rect> paint_rects_;
    bool shown_graphics_ = false;
    uint64_t shown_version_ = UINT64_MAX;
    bool redraw_all_ = true;
    bool pending_ = false;
    bool text_counts_ = true;   // the latest key went down without Ctrl or Alt
    bool last_screen_ = false;  // the program has ended; the last screen waits for a key
    bool title_held_ = false;   // the title says the program is held
    std::chrono::steady_clock::time_point last_present_{};
    std::unique_ptr<AudioDevice> audio_;
    std::optional<WindowMemory> memory_;  // the window's own, not a manager's
    Overlay overlay_;                     // the notice and the keys over the picture
    WindowGif gif_{[this](const std::string& line) { show_notice(line); }};
};

}  // namespace

std::unique_ptr<Display> open_window_display(Machine& machine, std::string& why)
{
    auto display = std::make_unique<WindowDisplay>();
    if (!display->open(machine, why)) return nullptr;
    return display;
}

}  // namespace pc
