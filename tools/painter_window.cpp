// A window that shows a 16-colour test picture through the window's painters, as the
// game's window does: the video driver chosen as the window chooses it, the picture put on
// Wayland through WaylandPainter and on X11 through X11Painter, one wait a frame on the
// display's connection and the frame's deadline, game controllers' buttons as keys. For the
// tests and the cost measurements of the Wayland window until the game's window draws
// through it; the program prints what it does, a line at a time, on standard output:
//   driver NAME            the video driver SDL opened
//   xwayland yes|no        on X11: whether the X server is Xwayland
//   painter NAME           wayland, x11, or sdl (SDL's window surface, neither painter)
//   picture W H S          the picture is W x H real pixels at whole scale S of the window
//   key SYM / pad CODES    a key of the keyboard, a controller's button and the key it types
//   gamepads N             how many controllers are open
//   frames N               at the end: how many frames were drawn
// zapnik_painter_window [--driver=NAME] [--size=WxH] [--play] [--seconds=S] [--virtual-pad]
//   --play      nine 48 x 32 blocks move over the picture every frame at 60 frames a second,
//               as the game's bugs do; without it the picture stands still and nothing is
//               drawn until the window must be drawn again
//   --virtual-pad  attaches one of SDL's virtual game controllers and presses its A button
//               once the picture is shown
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/backends/sdl/desktop_identity.h"
#include "pc/backends/sdl/gamepads.h"
#include "pc/backends/sdl/video_driver_choice.h"
#include "pc/backends/sdl/wayland_painter.h"
#include "pc/backends/sdl/x11_painter.h"
#include "pc/hardware/video/dirty_rects.h"
#include "pc/render/presenter.h"

namespace {

using Clock = std::chrono::steady_clock;
using pc::Rect;

constexpr int kWidth = 640, kHeight = 480;
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr std::array<pc::Rgb, 16> kColours = {{{0x00, 0x00, 0x00},
                                               {0x00, 0x00, 0xAA},
                                               {0x00, 0xAA, 0x00},
                                               {0x00, 0xAA, 0xAA},
                                               {0xAA, 0x00, 0x00},
                                               {0xAA, 0x00, 0xAA},
                                               {0xAA, 0x55, 0x00},
                                               {0xAA, 0xAA, 0xAA},
                                               {0x55, 0x55, 0x55},
                                               {0x55, 0x55, 0xFF},
                                               {0x55, 0xFF, 0x55},
                                               {0x55, 0xFF, 0xFF},
                                               {0xFF, 0x55, 0x55},
                                               {0xFF, 0x55, 0xFF},
                                               {0xFF, 0xFF, 0x55},
                                               {0xFF, 0xFF, 0xFF}}};

// The test picture: sixteen bands of one colour each, every other pixel of their top 40
// rows the next colour (where a blurred scale shows colours between), as the tests know it.
uint8_t test_pixel(int x, int y)
{
    const int band = x * 16 / kWidth;
    return static_cast<uint8_t>(y < 40 && (x + y) % 2 == 1 ? (band + 1) % 16 : band);
}

struct Options {
    std::string driver;
    int w = 640, h = 480;
    bool play = false;
    double seconds = 0;  // 0: until closed
    bool virtual_pad = false;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.starts_with("--driver=")) o.driver = a.substr(9);
        else if (a.starts_with("--size=")) {
            if (std::sscanf(a.c_str() + 7, "%dx%d", &o.w, &o.h) != 2 || o.w <= 0 || o.h <= 0) return false;
        } else if (a == "--play") o.play = true;
        else if (a.starts_with("--seconds=")) o.seconds = std::atof(a.c_str() + 10);
        else if (a == "--virtual-pad") o.virtual_pad = true;
        else return false;
    }
    return true;
}

class PainterWindow {
public:
    int run(const Options& o)
    {
        pc::DesktopEnvironment env = pc::desktop_environment(false);
        if (!o.driver.empty()) env.asked_driver = o.driver;
        pc::WaylandDesktop desktop;
        const pc::VideoDriverChoice choice =
            pc::choose_video_driver(env, [&](const std::string& name) { return desktop = pc::probe_wayland(name); });
        if (!choice.note.empty()) std::fprintf(stderr, "zapnik: %s\n", choice.note.c_str());
        if (!choice.no_window.empty()) {
            std::fprintf(stderr, "zapnik: no window: %s\n", choice.no_window.c_str());
            return 3;
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.driver.c_str(), SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        pc::set_desktop_identity();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "zapnik: no window: %s\n", SDL_GetError());
            return 3;
        }
        driver_ = SDL_GetCurrentVideoDriver();
        say("driver %s", driver_.c_str());
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (driver_ == "wayland" && pc::WaylandPainter::sdl_scales(desktop)) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
        window_ = SDL_CreateWindow("Zapnik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.w, o.h, flags);
        if (window_ == nullptr) {
            std::fprintf(stderr, "zapnik: no window: %s\n", SDL_GetError());
            return 3;
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        std::string why;
        if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_WAYLAND) {
            wayland_ = pc::WaylandPainter::open(info.info.wl.display, info.info.wl.surface, why);
        } else if (info.subsystem == SDL_SYSWM_X11) {
            x11_display_ = info.info.x11.display;
            say("xwayland %s", pc::x_server_is_xwayland(x11_display_) ? "yes" : "no");
            x11_ = pc::X11Painter::open(DisplayString(x11_display_), info.info.x11.window);
        }
        if (!why.empty()) std::fprintf(stderr, "zapnik: %s\n", why.c_str());
        say("painter %s", wayland_ ? "wayland" : x11_ ? "x11" : "sdl");
        if (!wayland_ && !x11_) return 4;

        pixels_.resize(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels_[static_cast<std::size_t>(y) * kWidth + x] = test_pixel(x, y);
        if (o.virtual_pad) attach_virtual_pad();

        const auto start = Clock::now();
        auto next = start;
        bool quit = false;
        while (!quit) {
            SDL_Event e;
            if (wayland_) wayland_->before_sdl_pump();
            while (SDL_PollEvent(&e)) quit = handle(e) || quit;
            if (wayland_) wayland_->after_sdl_pump();
            if (o.seconds > 0 && Clock::now() - start >= std::chrono::duration<double>(o.seconds)) break;
            if (o.play && Clock::now() >= next) {
                move_blocks();
                next += kFrame;
                if (next < Clock::now()) next = Clock::now() + kFrame;
            }
            present();
            if (pad_ != nullptr && pressed_) SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_A, 0);
            if (pad_ != nullptr && shown_ && !pressed_) press_virtual_pad();
            wait(o.play ? std::optional(next) : std::nullopt,
                 o.seconds > 0 ? std::optional(start + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(o.seconds)))
                               : std::nullopt);
        }
        say("frames %ld", frames_);
        wayland_.reset();
        x11_.reset();
        if (pad_ != nullptr) SDL_JoystickClose(pad_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
        return 0;
    }

private:
    template <typename... Args>
    static void say(const char* format, Args... args)
    {
        std::printf(format, args...);
        std::printf("\n");
        std::fflush(stdout);
    }

    bool handle(const SDL_Event& e)
    {
        if (e.type == SDL_QUIT) return true;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            redraw_ = true;
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0) say("key %s", SDL_GetKeyName(e.key.keysym.sym));
        const std::size_t before = gamepads_.count();
        if (const auto key = gamepads_.handle(e)) {
            std::string codes;
            for (int i = 0; i < key->count; ++i) codes += (i ? "," : "") + std::to_string(key->codes[i]);
            say("pad %s", codes.c_str());
        }
        if (gamepads_.count() != before) say("gamepads %zu", gamepads_.count());
        return false;
    }

    void move_blocks()
    {
        ++tick_;
        for (int i = 0; i < 9; ++i) {
            const Rect old = blocks_[i];
            for (int y = old.y; y < old.y + old.h; ++y)
                for (int x = old.x; x < old.x + old.w; ++x)
                    pixels_[static_cast<std::size_t>(y) * kWidth + x] = test_pixel(x, y);
            changes_.add(old);
            const int x = 40 + (i * 61 + tick_ * (1 + i % 3)) % (kWidth - 128);
            const int y = 60 + (i * 47 + tick_ * (1 + i % 2)) % (kHeight - 128);
            blocks_[i] = Rect{x, y, 48, 32};
            for (int yy = y; yy < y + 32; ++yy)
                for (int xx = x; xx < x + 48; ++xx)
                    pixels_[static_cast<std::size_t>(yy) * kWidth + xx] = static_cast<uint8_t>(14 - (xx - x) / 8 % 2);
            changes_.add(blocks_[i]);
        }
    }

    void present()
    {
        if (wayland_) {
            if (!wayland_->connection_error().empty()) return;
            if (wayland_->take_redraw()) redraw_ = true;
            if (!wayland_->ready() && shown_) return;  // the compositor has not shown the last one yet
        }
        if (!redraw_ && changes_.empty() && shown_) return;
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        pc::PictureSize size{w, h};
        if (wayland_) size = wayland_->picture_for(w, h, w > 0 ? pw / w : 1);
        if (size != picture_) {
            picture_ = size;
            say("picture %d %d %d", size.w, size.h, w > 0 ? size.w / w : 0);
        }
        pc::Frame frame{pixels_.data(), kWidth, kHeight, kColours, &changes_};
        const pc::PixelFormat format = wayland_ ? wayland_->format() : x11_->format();
        const auto& rects = presenter_.prepare(frame, size.w, size.h, format, redraw_);
        const auto draw = [&](const pc::Target& t, const Rect& r) { presenter_.draw_rect(frame, t, r); };
        if (wayland_) wayland_->paint(rects, size.w, size.h, draw);
        else x11_->paint(rects, size.w, size.h, draw);
        changes_.clear();
        redraw_ = false;
        shown_ = true;
        ++frames_;
    }

    // One wait: until the display says something, a controller's button, or the deadline.
    void wait(std::optional<Clock::time_point> frame, std::optional<Clock::time_point> end)
    {
        std::optional<Clock::time_point> until = frame;
        if (end && (!until || *end < *until)) until = end;
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;  // made while the picture was sent
        std::vector<pollfd> fds;
        if (wayland_) {
            if (!wayland_->prepare_wait()) return;  // SDL's events wait to be pumped
            fds.push_back(pollfd{wayland_->fd(), POLLIN, 0});
        } else {
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || XEventsQueued(x11_display_, QueuedAfterFlush) > 0)
                return;
            fds.push_back(pollfd{ConnectionNumber(x11_display_), POLLIN, 0});
        }
        gamepads_.add_wake_fds(fds);
        timespec ts{};
        if (until) {
            const auto left = std::max(Clock::duration::zero(), *until - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            ts = timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        }
        const int n = ppoll(fds.data(), fds.size(), until ? &ts : nullptr, nullptr);
        if (wayland_) wayland_->end_wait(n > 0 && (fds[0].revents & POLLIN) != 0);
        gamepads_.drain_wake_fds();
    }

    void attach_virtual_pad()
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        pad_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (pad_ == nullptr) std::fprintf(stderr, "zapnik: no virtual controller: %s\n", SDL_GetError());
    }

    void press_virtual_pad()
    {
        if (gamepads_.count() == 0) return;
        // Down now, up at the next turn: SDL reads the controller's state as its events are pumped.
        SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_A, 1);
        SDL_PumpEvents();
        pressed_ = true;
    }

    SDL_Window* window_ = nullptr;
    std::string driver_;
    std::unique_ptr<pc::WaylandPainter> wayland_;
    std::unique_ptr<pc::X11Painter> x11_;
    ::Display* x11_display_ = nullptr;
    pc::Presenter presenter_;
    pc::Gamepads gamepads_;
    std::vector<uint8_t> pixels_;
    pc::DirtyRects changes_;
    std::array<Rect, 9> blocks_{};
    int tick_ = 0;
    pc::PictureSize picture_{};
    bool redraw_ = true, shown_ = false, pressed_ = false;
    long frames_ = 0;
    SDL_Joystick* pad_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: zapnik_painter_window [--driver=NAME] [--size=WxH] [--play] [--seconds=S] "
                     "[--virtual-pad]\n");
        return 2;
    }
    const int status = PainterWindow().run(o);
    // As the game ends: what SDL's libraries keep (D-Bus's connection among them) goes with
    // the process, and no leak check counts it.
    std::fflush(stdout);
    std::_Exit(status);
}
