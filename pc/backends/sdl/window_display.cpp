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
#include <functional>
#include <optional>
#include <vector>

#include "pc/backends/common/overlay_drawing.h"
#include "pc/backends/common/window_front.h"
#include "pc/backends/sdl/adopted_window.h"
#include "pc/backends/sdl/audio_device.h"
#include "pc/backends/sdl/desktop_identity.h"
#include "pc/backends/sdl/gamepads.h"
#include "pc/backends/sdl/key_map.h"
#include "pc/backends/sdl/quiet_stderr.h"
#include "pc/backends/sdl/video_driver_choice.h"
#include "pc/backends/sdl/wayland_painter.h"
#include "pc/backends/sdl/wayland_probe.h"
#include "pc/backends/sdl/window_icon.h"
#include "pc/backends/sdl/window_memory.h"
#include "pc/backends/sdl/x11_painter.h"
#include "pc/backends/sdl/x11_title.h"
#include "pc/backends/sdl/x_connection_loss.h"
#include "pc/machine/machine.h"
#include "pc/machine/waits.h"
#include "pc/render/notice.h"
#include "pc/settings/setting_sources.h"

namespace pc {
namespace {

constexpr uint64_t kMs = 1'000'000;
// With the display lost, a wait for ever looks at standard input this often.
constexpr uint64_t kLostSliceNs = 10 * kMs;
// How long the first run's hint shows.
constexpr auto kHintTime = std::chrono::milliseconds(4000);
// On Wayland, waits up to this long (a frame at 50 frames a second) read the compositor at
// their end while a frame is out.
constexpr int64_t kReadAtFrameEndNs = 20 * static_cast<int64_t>(kMs);
// A game controller's button as a key of the window: apart from every key's code of SDL's.
constexpr uint64_t kGamepadKeyIds = uint64_t{1} << 40;

// SDL's X11 driver gives up without a word when it cannot have the descriptors it needs (two
// connections to the server and a pipe), and SDL falls back on windows nobody sees: ": Too
// many open files" when as many cannot be had now, else nothing.
std::string descriptors_short()
{
    int fds[3] = {-1, -1, -1};
    int error = 0;
    for (int& fd : fds)
        if ((fd = dup(STDERR_FILENO)) < 0 && error == 0) error = errno;
    for (const int fd : fds)
        if (fd >= 0) ::close(fd);
    return error == EMFILE || error == ENFILE ? std::string(": ") + std::strerror(error) : std::string();
}

// Why SDL's driver could not start, where its own words ("x11 not available") do not say.
std::string cannot_open(const std::string& driver)
{
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return std::string(variable) + "=" + (value != nullptr ? value : "");
    };
    if (driver == "x11") return "cannot open a window on " + named("DISPLAY") + descriptors_short();
    if (driver == "wayland") return "cannot open a window on " + named("WAYLAND_DISPLAY") + ": " + SDL_GetError();
    return SDL_GetError();
}

class WindowDisplay final : public WindowFront {
public:
    ~WindowDisplay() override
    {
        stop_recordings();
        audio_.reset();
        painter_.reset();  // before the window it draws on goes
        wayland_.reset();
        gamepads_.reset();
        if (memory_) memory_->keep(window_);
        SDL_FreeSurface(shadow_);
        // A lost display takes no more calls: what SDL holds of it goes with the process.
        if (lost()) return;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool open(Machine& m, std::string& error)
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the machine handles signals itself
        set_desktop_identity();
        const bool given = m.settings.manager_window.kind != ManagerWindow::Kind::none;  // a screensaver's
        // The compositor is asked first: SDL's Wayland driver crashes where it has no seat.
        WaylandDesktop desktop;
        const VideoDriverChoice choice = choose_video_driver(desktop_environment(given), [&](const std::string& name) {
            return desktop = probe_wayland(name);
        });
        if (!choice.no_window.empty()) {
            error = choice.no_window;
            return false;
        }
        if (!choice.note.empty()) std::fprintf(stderr, "zapnik: %s\n", choice.note.c_str());
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.driver.c_str(), SDL_HINT_OVERRIDE);
        watch_x_errors();
        {
            const QuietStderr quiet;
            if (SDL_Init(SDL_INIT_VIDEO) != 0) {
                error = cannot_open(choice.driver);
                return false;
            }
        }
        // SDL was given one driver, the one chosen above: offscreen or dummy only where the
        // user named it.
        const std::string driver = SDL_GetCurrentVideoDriver();
        // Where SDL draws (on X11 only when the painter cannot), straight into the window's
        // shared-memory image: SDL's default puts the window's pixels through OpenGL, which
        // costs a core's worth on a software rasteriser.
        if (driver == "x11") SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        const bool wayland = driver == "wayland";

        // A screensaver's preview is the manager's to place, and is not remembered.
        if (!given) memory_.emplace(m.settings.screensaver ? std::string() : window_state_path(environment_lookup()));
        // On Wayland the window's sizes are counted in the screen's real pixels.
        const WindowPlacement place =
            given ? WindowPlacement{} : memory_->placement(m.settings, wayland ? desktop.scale() : 1);
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // A Wayland desktop has no root to draw on: a screensaver of its own covers the screen.
        if (wayland && m.settings.screensaver && !given) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // SDL counts the window's pixels at the output's whole scale, unless the painter scales
        // through a viewport.
        if (wayland && WaylandPainter::sdl_scales(desktop)) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        const int x = place.placed ? place.window.x : SDL_WINDOWPOS_CENTERED;
        const int y = place.placed ? place.window.y : SDL_WINDOWPOS_CENTERED;
        window_ = given ? adopt_manager_window(m.settings.manager_window, error)
                        : SDL_CreateWindow(kWindowTitle, x, y, place.window.w, place.window.h, flags);
        if (window_ == nullptr && given) return false;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window_ != nullptr && SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
            x11_display_ = info.info.x11.display;
            x11_fd_ = ConnectionNumber(x11_display_);
            painter_ = X11Painter::open(DisplayString(x11_display_), info.info.x11.window);
        } else if (window_ != nullptr && info.subsystem == SDL_SYSWM_WAYLAND) {
            std::string why;
            wayland_ = WaylandPainter::open(info.info.wl.display, info.info.wl.surface, why);
            if (!wayland_) std::fprintf(stderr, "zapnik: the window is drawn through SDL: %s\n", why.c_str());
        }
        // SDL's window surface is made only where a painter cannot draw: it is as big as the window.
        if (window_ == nullptr ||
            (painter_ == nullptr && wayland_ == nullptr && SDL_GetWindowSurface(window_) == nullptr)) {
            error = SDL_GetError();
            return false;
        }
        if (!given) {  // another program's window keeps its own
            SDL_SetWindowMinimumSize(window_, place.smallest.w, place.smallest.h);
            set_icon();
            memory_->opened(window_, place);
            // The first run where a run leaves a state, the keys are pointed out.
            if (memory_->first_run()) show_notice("F1: keys", kHintTime);
        }
        SDL_StartTextInput();
        // Game controllers' buttons are keys; a screensaver takes none.
        if (!m.settings.screensaver && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) gamepads_.emplace();

        if (x11_display_ != nullptr) {
            if (!given) x11_window_ = info.info.x11.window;  // a manager's window keeps its name
            if (!given) set_title(kWindowTitle);
            // A screensaver manager destroys its window when it is done: that closes it,
            // as before, and is no loss.
            watch_x_connection(x11_display_, given ? 0 : info.info.x11.window);
        }

        start(m);

        if (m.settings.sound && !m.clock.is_virtual()) audio_ = open_sound(m, open_audio_device);
        present(m, true);
        return true;
    }

    // Shows what changed, then takes the events, the ones that came while it was shown too;
    // what they change is shown at once.
    void pump(Machine& m) override
    {
        if (display_lost(m)) return;
        if (wayland_ && wayland_->take_redraw()) redraw_all();
        present(m, false);
        // Only a wait finds X quiet; on the virtual clock the machine never waits.
        if (!quiet_ || m.clock.is_virtual()) quiet_ = !events_may_wait();
        if (quiet_) return;
        SDL_Event e;
        if (wayland_) wayland_->before_sdl_pump();
        while (SDL_PollEvent(&e)) handle(m, e);
        if (wayland_) wayland_->after_sdl_pump();
        if (display_lost(m)) return;
        follow_hold(m);
        present(m, false);
    }

    // On X11, every event of SDL's comes from the X connection: with none queued there or in
    // SDL, a pump of SDL's events (several calls to the system) would find nothing. Looking
    // sends what waits to be sent and reads once.
    bool events_may_wait()
    {
        return x11_display_ == nullptr || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
               XEventsQueued(x11_display_, QueuedAfterFlush) > 0;
    }

    bool delivers_keys() const override { return !lost(); }

    void program_ending(Machine& m, int status) override
    {
        if (!display_lost(m)) WindowFront::program_ending(m, status);
    }

private:
    void wait_for_events(Machine& m, uint64_t deadline_ns, int64_t left_ns, int watch_fd) override
    {
        if (lost()) {  // nothing comes from a lost display: the clock and watch_fd alone
            m.clock.sleep_until_ns(std::min(deadline_ns, m.clock.now_ns() + kLostSliceNs));
            return;
        }
        const timespec ts = timespec_of_ns(static_cast<uint64_t>(std::max<int64_t>(left_ns, 0)));
        if (x11_fd_ >= 0) {
            // Events that X already read (while the picture was sent, say) wait in its queue,
            // where polling the connection cannot see them; pump() has just looked there
            // unless something was drawn since.
            if (!quiet_ && events_may_wait()) return;
            wait_fds(x11_fd_, watch_fd);
            // Nothing came while asleep: X's queue is as empty as it was when last looked at.
            quiet_ = ppoll(fds_.data(), fds_.size(), left_ns < 0 ? nullptr : &ts, nullptr) == 0;
            if (gamepads_) gamepads_->drain_wake_fds();
            return;
        }
        if (wayland_) {
            // What SDL has read already is pumped first.
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
            // While a frame is with the compositor and the wait ends within a frame, what the
            // compositor says meanwhile (the buffer let go of at once, the frame shown later,
            // a key) is read when the wait ends, all at once: one wake-up a frame in play,
            // where a key is seen at the frame's end as the game sees it.
            if (wayland_->frame_out() && left_ns >= 0 && left_ns <= kReadAtFrameEndNs) {
                wait_fds(-1, watch_fd);
                ppoll(fds_.data(), fds_.size(), &ts, nullptr);
                if (gamepads_) gamepads_->drain_wake_fds();
                return;
            }
            // The painter's own events are taken by prepare_wait.
            if (!wayland_->prepare_wait()) return;
            wait_fds(wayland_->fd(), watch_fd);
            const int ready = ppoll(fds_.data(), fds_.size(), left_ns < 0 ? nullptr : &ts, nullptr);
            wayland_->end_wait(ready > 0 && fds_[0].revents != 0);
            if (gamepads_) gamepads_->drain_wake_fds();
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
        else m.clock.sleep_until_ns(std::min(deadline_ns, m.clock.now_ns() + static_cast<uint64_t>(left_ns)));
    }

    // What a wait wakes for: the display's connection, watch_fd (unless none) and the game
    // controllers.
    void wait_fds(int display_fd, int watch_fd)
    {
        fds_.assign({pollfd{display_fd, POLLIN, 0}});
        if (watch_fd >= 0) fds_.push_back(pollfd{watch_fd, POLLIN, 0});
        if (gamepads_) gamepads_->add_wake_fds(fds_);
    }

    // Once the display is lost it is never called again: play ends as when the window is
    // closed, the outputs are completed, and the program's status says so.
    bool display_lost(Machine& m)
    {
        if (lost()) return true;
        std::string wayland_error;
        if (wayland_) wayland_error = wayland_->connection_error();
        if (!wayland_error.empty()) wayland_error = "the Wayland connection failed: " + wayland_error;
        const char* what = wayland_error.empty() ? x_display_lost() : wayland_error.c_str();
        if (what == nullptr) return false;
        lose_window();
        m.run_faulted = true;
        m.quit_requested = true;
        std::fprintf(stderr, "zapnik: the display was lost (%s); %s\n", what,
                     m.screen.active() ? "play ends" : "the program ends");
        return true;
    }

    void handle(Machine& m, const SDL_Event& e)
    {
        // A controller's button is a key like any other: it takes the keys down, ends a hold,
        // starts and ends play.
        if (gamepads_)
            if (const std::optional<Key> key = gamepads_->handle(e))
                take_key(m, WindowKey{.id = kGamepadKeyIds + e.cbutton.button, .meaning = KeyMeaning::of(*key)});
        switch (e.type) {
        case SDL_QUIT: m.quit_requested = true; break;
        case SDL_SYSWMEVENT:  // only a given window's: its manager destroying it closes it
            if (manager_window_destroyed(e)) m.quit_requested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) m.quit_requested = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                redraw_all();
            if (memory_ && (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                memory_->follow(window_);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& k = e.key.keysym;
            // Whether this key's text counts is judged by the modifiers held when it went
            // down: SDL's state when the text is handled may include keys pressed after it.
            take_key(m, WindowKey{.id = static_cast<uint32_t>(k.sym),
                                  .repeat = e.key.repeat != 0,
                                  .modifier = is_modifier(k.sym),
                                  .text_counts = text_counts(k.mod),
                                  .meaning = map_key_down(k.sym, k.scancode, k.mod)});
            break;
        }
        case SDL_TEXTINPUT:
            if (takes_text())
                for (const Key& k : map_text(e.text.text)) m.bios_hold.type(k, m.keys);
            break;
        default: break;
        }
    }

    // On Wayland, the picture's size in real pixels.
    WindowSize window_size() const override
    {
        WindowSize size;
        SDL_GetWindowSize(window_, &size.width, &size.height);
        if (wayland_) {
            const PictureSize picture = wayland_picture();
            size = WindowSize{picture.w, picture.h};
        }
        return size;
    }

    PictureSize wayland_picture() const
    {
        int w = 0, h = 0, pixels_w = 0, pixels_h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GetWindowSizeInPixels(window_, &pixels_w, &pixels_h);
        return wayland_->picture_for(w, h, w > 0 ? std::max(1, pixels_w / w) : 1);
    }

    // The compositor says when it has shown the last frame; till then a frame waits for it.
    bool ready_to_paint() override { return !wayland_ || wayland_->ready(); }

    bool paint(Presenter& presenter, const Frame& frame, const Overlay& overlay, bool all) override
    {
        // The painters talk to X on a connection of their own, and on Wayland through queues
        // of their own: SDL's stay quiet.
        if (wayland_) {
            const PictureSize size = wayland_picture();
            return paint_bands(presenter, frame, overlay, all, size.w, size.h, wayland_->format(),
                               [&](const std::vector<Rect>& rects, int w, int h, const BandDrawing& draw) {
                                   wayland_->paint(rects, w, h, draw);
                               });
        }
        if (painter_ == nullptr) return paint_surface(presenter, frame, overlay, all);
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return paint_bands(presenter, frame, overlay, all, w, h, painter_->format(),
                           [&](const std::vector<Rect>& rects, int pw, int ph, const BandDrawing& draw) {
                               painter_->paint(rects, pw, ph, draw);
                           });
    }

    // Into SDL's window surface, or a 32-bit image of it where the desktop is not that deep.
    bool paint_surface(Presenter& presenter, const Frame& frame, const Overlay& overlay, bool all)
    {
        quiet_ = false;  // what follows talks to X, and may read events
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) return false;
        const bool direct = surface->format->BytesPerPixel == 4;
        if (!direct && (shadow_ == nullptr || shadow_->w != surface->w || shadow_->h != surface->h)) {
            SDL_FreeSurface(shadow_);
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
            all = true;
            if (shadow_ == nullptr) return false;
        }
        SDL_Surface* drawn = direct ? surface : shadow_;
        const bool lock = SDL_MUSTLOCK(drawn);
        if (lock) SDL_LockSurface(drawn);
        rects_ = presenter.present(frame, target_of(drawn), all);
        if (!rects_.empty() || all) draw_overlay(overlay, target_of(drawn), rects_);
        if (lock) SDL_UnlockSurface(drawn);
        sdl_rects_.clear();
        for (const Rect& r : rects_) {
            SDL_Rect sr{r.x, r.y, r.w, r.h};
            if (!direct) SDL_BlitSurface(shadow_, &sr, surface, &sr);
            sdl_rects_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
        }
        if (!sdl_rects_.empty())
            SDL_UpdateWindowSurfaceRects(window_, sdl_rects_.data(), static_cast<int>(sdl_rects_.size()));
        return true;
    }

    using BandDrawing = std::function<void(const Target&, const Rect&)>;
    using BandPainting = std::function<void(const std::vector<Rect>&, int, int, const BandDrawing&)>;

    // Through a painter, into a w x h picture: what changed, and the overlay over it, last
    // (its parts that overlap in one rectangle).
    bool paint_bands(Presenter& presenter, const Frame& frame, const Overlay& overlay, bool all, int w, int h,
                     const PixelFormat& format, const BandPainting& paint_rects)
    {
        rects_ = presenter.prepare(frame, w, h, format, all);
        const OverlayAreas over = overlay_areas(overlay, w, h);
        if (!rects_.empty() || all)
            for (const Rect& r : overlay_rects(over)) rects_.push_back(r);
        paint_rects(rects_, w, h, [&](const Target& target, const Rect& band) {
            presenter.draw_rect(frame, target, band);
            draw_overlay_within(overlay, over, target, band);
        });
        return true;
    }

    // SDL keeps the title for the other video drivers; on X it is put right after, in UTF-8.
    void set_title(const char* title) override
    {
        SDL_SetWindowTitle(window_, title);
        if (x11_window_ != 0) set_x11_title(x11_display_, x11_window_, title);
        quiet_ = false;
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

    void toggle_fullscreen() override
    {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        if (memory_) memory_->follow(window_);  // the window as it is left
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        quiet_ = false;
        redraw_all();
    }

    SDL_Window* window_ = nullptr;
    SDL_Surface* shadow_ = nullptr;
    ::Display* x11_display_ = nullptr;
    ::Window x11_window_ = 0;  // the window's own, when it is X's and not a manager's
    // X's queue was found empty, and since then nothing was sent to X nor came from it.
    bool quiet_ = false;
    int x11_fd_ = -1;
    std::unique_ptr<X11Painter> painter_;      // on X11 it draws, and SDL's window surface is never made
    std::unique_ptr<WaylandPainter> wayland_;  // so on Wayland
    std::optional<Gamepads> gamepads_;
    std::vector<pollfd> fds_;  // what a wait wakes for
    std::vector<Rect> rects_;  // what was painted
    std::vector<SDL_Rect> sdl_rects_;
    std::unique_ptr<AudioDevice> audio_;
    std::optional<WindowMemory> memory_;  // the window's own, not a manager's
};

}  // namespace

std::unique_ptr<Display> open_window_display(Machine& machine, std::string& error)
{
    return open_window<WindowDisplay>(machine, error);
}

}  // namespace pc
