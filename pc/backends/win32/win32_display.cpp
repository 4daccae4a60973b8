#include "pc/backends/win32/win32_display.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/backends/win32/virtual_keys.h"
#include "pc/backends/win32/wave_out.h"
#include "pc/capture/hotkey_gif.h"
#include "pc/capture/screenshots.h"
#include "pc/hardware/cp437.h"
#include "pc/hardware/keyboard/hotkeys.h"
#include "pc/hardware/video/colours.h"
#include "pc/hardware/video/text_screen.h"
#include "pc/machine/machine.h"
#include "pc/machine/stdio/console_text.h"
#include "pc/machine/stop_signals.h"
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
// A preview's parent tells its child nothing of its size: it is looked at this often.
constexpr DWORD kPreviewLookMs = 100;
// How far the mouse may move over the screensaver before it counts: Windows sends a move
// when the window appears, and a mouse on a desk shakes a little.
constexpr int kMouseSlackPixels = 4;
constexpr const wchar_t* kClass = L"Zapnik";
constexpr const wchar_t* kTitle = L"Zapnik";
constexpr const wchar_t* kHeldTitle = L"Zapnik \u2014 Paused";
constexpr const wchar_t* kScreensaverTitle = L"Zapnik screensaver";
// How long the window shows where a screenshot went.
constexpr auto kNoticeTime = std::chrono::seconds(2);

Modifiers modifiers_now()
{
    return Modifiers{.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                     .ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0,
                     .alt = (GetKeyState(VK_MENU) & 0x8000) != 0};
}

class Win32Display final : public Display {
public:
    ~Win32Display() override
    {
        gif_.stop();
        sound_.reset();
        if (window_ != nullptr) DestroyWindow(window_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (memory_dc_ != nullptr) DeleteDC(memory_dc_);
        if (kind_ == ManagerWindow::Kind::root) ShowCursor(TRUE);
    }

    bool open(Machine& m, std::string& why)
    {
        machine_ = &m;
        kind_ = m.settings.manager_window.kind;
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Win32Display::procedure;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc);

        if (kind_ == ManagerWindow::Kind::id) {  // a preview: a child of the window given
            parent_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(m.settings.manager_window.id));
            if (!IsWindow(parent_)) {
                why = "there is no window " + std::to_string(m.settings.manager_window.id) + " to draw in";
                return false;
            }
            RECT r{};
            GetClientRect(parent_, &r);
            window_ = CreateWindowExW(0, kClass, kTitle, WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, parent_,
                                      nullptr, instance, this);
        } else if (kind_ == ManagerWindow::Kind::root) {  // the screensaver: every monitor's area
            const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
            const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
            window_ = CreateWindowExW(WS_EX_TOPMOST, kClass, kScreensaverTitle, WS_POPUP | WS_VISIBLE, x, y, w, h,
                                      nullptr, nullptr, instance, this);
            ShowCursor(FALSE);
        } else {
            const DWORD style = WS_OVERLAPPEDWINDOW;
            const int scale = window_scale(m, style);
            RECT r{0, 0, 640 * scale, 480 * scale};
            AdjustWindowRectEx(&r, style, FALSE, 0);
            window_ = CreateWindowExW(0, kClass, kTitle, style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                      r.bottom - r.top, nullptr, nullptr, instance, this);
        }
        if (window_ == nullptr) {
            why = "cannot make a window (Windows error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        memory_dc_ = CreateCompatibleDC(nullptr);
        RECT client{};
        GetClientRect(window_, &client);
        if (!make_picture(client.right, client.bottom)) {
            why = "cannot make the window's picture";
            return false;
        }
        presenter_.set_look(m.settings.look);
        console_ = TextConsole::attach(m);
        if (kind_ == ManagerWindow::Kind::none) {
            ShowWindow(window_, SW_SHOWNORMAL);
            if (m.settings.fullscreen) toggle_fullscreen();
        }
        if (m.settings.sound && !m.clock.is_virtual() && kind_ != ManagerWindow::Kind::id) {  // a preview is silent
            std::string sound_why;
            sound_ = open_wave_out(m, sound_why);
            if (!sound_) std::fprintf(stderr, "zapnik: no audio device (%s): running silent\n", sound_why.c_str());
        }
        present(m, true);
        return true;
    }

    // Shows what changed, then takes the messages, the ones that came while it was shown too;
    // what they change is shown at once.
    void pump(Machine& m) override
    {
        present(m, false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                m.quit_requested = true;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (kind_ == ManagerWindow::Kind::id) follow_parent(m);
        title_for_hold(m);
        present(m, false);
    }

    void idle_until(Machine& m, uint64_t deadline_ns, WakeSource wake) override
    {
        const bool forever = deadline_ns == UINT64_MAX;
        if (m.clock.is_virtual() && !forever) return;  // virtual time does not pass by waiting
        int64_t left_ns = -1;                          // -1: no limit
        if (!forever) {
            const uint64_t now = m.clock.now_ns();
            left_ns = deadline_ns > now ? static_cast<int64_t>(deadline_ns - now) : 0;
        }
        const auto sooner = [&left_ns](std::chrono::steady_clock::time_point due) {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(due - std::chrono::steady_clock::now());
            const int64_t at = std::max<int64_t>(0, ns.count());
            if (left_ns < 0 || at < left_ns) left_ns = at;
        };
        if (!overlay_.notice().empty()) sooner(overlay_.notice_until());  // wake to take the notice down
        if (pending_) sooner(last_present_ + kPresentInterval);
        else if (!forever && left_ns < static_cast<int64_t>(kShortWaitNs)) {
            m.clock.sleep_until_ns(deadline_ns);
            return;
        }
        DWORD ms = left_ns < 0 ? INFINITE : static_cast<DWORD>((left_ns + kMs - 1) / kMs);
        if (kind_ == ManagerWindow::Kind::id) ms = std::min(ms, kPreviewLookMs);
        HANDLE handles[2];
        DWORD count = 0;
        if (wake != kNoWakeSource) handles[count++] = wake;
        if (stop_wake_source() != kNoWakeSource) handles[count++] = stop_wake_source();
        MsgWaitForMultipleObjectsEx(count, handles, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    bool delivers_keys() const override { return true; }

    void program_ending(Machine& m, int) override
    {
        present(m, true);
        // Started without a console to show it, the last screen stays up until a key.
        if (m.quit_requested || m.settings.screensaver || is_terminal(0) || is_terminal(1)) return;
        SetWindowTextW(window_, L"Zapnik \u2014 press a key to close");
        m.keys.drop_current();
        last_screen_ = true;
        sleep_serviced(m, kForeverNs, true);
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
        auto* self = reinterpret_cast<Win32Display*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr || self->window_ == nullptr) return DefWindowProcW(window, message, w, l);
        return self->handle(message, w, l);
    }

    LRESULT handle(UINT message, WPARAM w, LPARAM l)
    {
        Machine& m = *machine_;
        const bool screensaver = kind_ == ManagerWindow::Kind::root;
        switch (message) {
        case WM_CLOSE: m.quit_requested = true; return 0;
        case WM_DESTROY:
            if (kind_ == ManagerWindow::Kind::id) m.quit_requested = true;  // the preview's parent went
            return 0;
        case WM_ERASEBKGND: return 1;  // the picture covers it all
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(window_, &ps);
            const RECT& r = ps.rcPaint;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_dc_, r.left, r.top, SRCCOPY);
            EndPaint(window_, &ps);
            return 0;
        }
        case WM_SIZE:
            if (LOWORD(l) > 0 && HIWORD(l) > 0 && (LOWORD(l) != width_ || HIWORD(l) != height_)) {
                make_picture(LOWORD(l), HIWORD(l));
                redraw_all_ = true;
            }
            return 0;
        case WM_SYSCOMMAND:
            if ((w & 0xFFF0) == SC_KEYMENU) return 0;  // Alt and F10 are keys of the PC, not the menu's
            if (screensaver && ((w & 0xFFF0) == SC_SCREENSAVE || (w & 0xFFF0) == SC_MONITORPOWER)) return 0;
            break;
        case WM_SETCURSOR:
            if (screensaver) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_ACTIVATEAPP:
            if (screensaver && w == FALSE && seen_active_) m.quit_requested = true;
            if (w != FALSE) seen_active_ = true;
            break;
        case WM_MOUSEMOVE:
            if (screensaver) mouse_moved(GET_X_LPARAM(l), GET_Y_LPARAM(l));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            if (screensaver) m.quit_requested = true;
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (screensaver) {  // a key ends the screensaver, and reaches no game
                m.quit_requested = true;
                return 0;
            }
            if (message == WM_SYSKEYDOWN && w == VK_F4) break;  // Alt+F4 closes the window
            key_down(m, w, l);
            return 0;
        case WM_SYSKEYUP: return 0;  // else Alt's release opens the menu
        case WM_CHAR:
            if (text_counts_ && !screensaver) type_character(m, static_cast<wchar_t>(w));
            return 0;
        case WM_SYSCHAR: return 0;  // with Alt: the key went through key_down
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(l);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default: break;
        }
        return DefWindowProcW(window_, message, w, l);
    }

    void mouse_moved(int x, int y)
    {
        if (!mouse_seen_) {
            mouse_seen_ = true;
            mouse_x_ = x;
            mouse_y_ = y;
            return;
        }
        if (std::abs(x - mouse_x_) > kMouseSlackPixels || std::abs(y - mouse_y_) > kMouseSlackPixels)
            machine_->quit_requested = true;
    }

    static bool is_modifier(WPARAM vk)
    {
        return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LWIN || vk == VK_RWIN ||
               vk == VK_CAPITAL || vk == VK_NUMLOCK;
    }

    void key_down(Machine& m, WPARAM w, LPARAM l)
    {
        const bool repeat = (l & (1 << 30)) != 0;
        const VirtualKey key{static_cast<unsigned>(w), static_cast<unsigned>((l >> 16) & 0xFF), (l & (1 << 24)) != 0};
        const Modifiers mods = modifiers_now();
        const KeyMeaning r = map_virtual_key(key, mods);
        // Whether the character that follows counts is judged by this key: one that gave a
        // code of its own (Enter, Esc, Ctrl+A) also gives a WM_CHAR, which is not a second key.
        text_counts_ = r.kind == KeyMeaning::Kind::text && !(last_screen_ && repeat);
        if (last_screen_ && repeat) return;
        // The key that takes the keys down, and its repeats, do nothing more.
        if (overlay_.takes_key(w, repeat, is_modifier(w))) {
            text_counts_ = false;
            if (!repeat) redraw_all_ = true;
            return;
        }
        switch (r.kind) {
        case KeyMeaning::Kind::key: m.bios_hold.type(r.key, m.keys); break;
        case KeyMeaning::Kind::hotkey:
            // A screensaver takes no key, so no Pause either, which only a key would end.
            if (r.hotkey == Hotkey::pause && !last_screen_ && !m.settings.screensaver) m.bios_hold.pause();
            if (repeat) break;
            // No key reaches a screensaver, so it has no keys to show.
            if (r.hotkey == Hotkey::show_keys && !m.settings.screensaver) show_keys(true);
            if (r.hotkey == Hotkey::toggle_fullscreen) toggle_fullscreen();
            if (r.hotkey == Hotkey::screenshot) screenshot(m);
            if (r.hotkey == Hotkey::gif_recording) gif_.toggle(m);
            if (r.hotkey == Hotkey::next_look) {
                presenter_.set_look(next_look(presenter_.look()));
                show_notice(std::string("Look: ") + look_name(presenter_.look()));
            }
            break;
        default: break;
        }
    }

    // A character of WM_CHAR, in UTF-16: a pair of surrogates comes as two.
    void type_character(Machine& m, wchar_t unit)
    {
        char32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_surrogate_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (high_surrogate_ == 0) return;
            code = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00);
        }
        high_surrogate_ = 0;
        if (code < 32 || code == 127) return;
        if (const auto byte = unicode_to_cp437(code)) m.bios_hold.type(Key::character(*byte), m.keys);
    }

    // The title tells when the BIOS holds the program.
    void title_for_hold(const Machine& m)
    {
        if (m.bios_hold.held() == title_held_ || kind_ != ManagerWindow::Kind::none) return;
        title_held_ = m.bios_hold.held();
        SetWindowTextW(window_, title_held_ ? kHeldTitle : kTitle);
    }

    // The preview follows its parent's size, and ends with it.
    void follow_parent(Machine& m)
    {
        if (!IsWindow(parent_)) {
            m.quit_requested = true;
            return;
        }
        RECT r{};
        GetClientRect(parent_, &r);
        if (r.right != width_ || r.bottom != height_) MoveWindow(window_, 0, 0, r.right, r.bottom, TRUE);
    }

    // The largest whole multiple of 640 x 480 that fits the desktop's work area, frame and all.
    static int window_scale(const Machine& m, DWORD style)
    {
        if (m.settings.scale != 0) return static_cast<int>(m.settings.scale);
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, style, FALSE, 0);
        const int w = (work.right - work.left) - (frame.right - frame.left);
        const int h = (work.bottom - work.top) - (frame.bottom - frame.top);
        return std::max(1, std::min(w / 640, h / 480));
    }

    // The picture the presenter draws into: a 32-bit DIB of the client area's size.
    bool make_picture(int width, int height)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = std::max(width, 1);
        bi.bmiHeader.biHeight = -std::max(height, 1);  // the top row first, as the presenter draws
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(memory_dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr) return false;
        SelectObject(memory_dc_, bitmap);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        bitmap_ = bitmap;
        pixels_ = static_cast<uint32_t*>(bits);
        width_ = std::max(width, 1);
        height_ = std::max(height, 1);
        return true;
    }

    Target target() const { return Target{pixels_, width_, width_, height_, PixelFormat{16, 8, 0, 0}}; }

    // What the machine shows now: the graphics screen while it is on, else the text screen.
    Frame frame(Machine& m)
    {
        console_->follow_mode(m);
        return shown_.of(m.screen, console_->text);
    }

    void present(Machine& m, bool now)
    {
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
        std::vector<Rect> rects = presenter_.present(frame(m), target(), redraw_all_);
        if (!rects.empty() || redraw_all_) {  // the keys and the notice over what was drawn
            if (!overlay_.keys().empty()) {
                draw_text_box(target(), overlay_.keys());
                rects.push_back(text_box_area(width_, height_, overlay_.keys()));
            }
            if (!overlay_.notice().empty()) {
                draw_notice(target(), overlay_.notice());
                rects.push_back(notice_area(width_, height_, overlay_.notice()));
            }
        }
        for (const Rect& r : rects) {
            const RECT wr{r.x, r.y, r.x + r.w, r.y + r.h};
            InvalidateRect(window_, &wr, FALSE);
        }
        if (!rects.empty()) UpdateWindow(window_);
        if (graphics) m.screen.clear_changes();
        shown_graphics_ = graphics;
        shown_version_ = version;
        redraw_all_ = false;
        pending_ = false;
        last_present_ = std::chrono::steady_clock::now();
    }

    // Full screen is a borderless window over the monitor the window is on, and back.
    void toggle_fullscreen()
    {
        if (kind_ != ManagerWindow::Kind::none) return;
        const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
        if (!fullscreen_) {
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            placement_.length = sizeof placement_;
            if (!GetWindowPlacement(window_, &placement_) ||
                !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor))
                return;
            SetWindowLongPtrW(window_, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
            const RECT& r = monitor.rcMonitor;
            SetWindowPos(window_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        } else {
            SetWindowLongPtrW(window_, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_OVERLAPPEDWINDOW);
            SetWindowPlacement(window_, &placement_);
            SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        }
        fullscreen_ = !fullscreen_;
        redraw_all_ = true;
    }

    void screenshot(Machine& m)
    {
        show_notice(save_screenshot(frame(m), width_, height_, screenshot_folder(m.settings, environment_lookup()),
                                    presenter_.look()));
    }

    // F1 shows the keys over the picture, and the next key takes them down.
    void show_keys(bool shown)
    {
        if (shown) overlay_.show_keys(key_lines(KeysOf::window));
        else overlay_.hide_keys();
        redraw_all_ = true;
    }

    // The notice stays up for a while over the picture, then the picture is shown whole.
    void show_notice(const std::string& text)
    {
        overlay_.show_notice(text, kNoticeTime, std::chrono::steady_clock::now());
        redraw_all_ = true;
    }

    Machine* machine_ = nullptr;
    ManagerWindow::Kind kind_ = ManagerWindow::Kind::none;
    HWND window_ = nullptr;
    HWND parent_ = nullptr;  // a preview's
    HDC memory_dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
    std::shared_ptr<TextConsole> console_;
    ShownFrame shown_;
    Presenter presenter_;
    bool shown_graphics_ = false;
    uint64_t shown_version_ = UINT64_MAX;
    bool redraw_all_ = true;
    bool pending_ = false;
    bool text_counts_ = true;  // the latest key is one whose character counts
    wchar_t high_surrogate_ = 0;
    bool last_screen_ = false;  // the program has ended; the last screen waits for a key
    bool title_held_ = false;   // the title says the program is held
    bool fullscreen_ = false;
    WINDOWPLACEMENT placement_{};
    bool mouse_seen_ = false;  // the screensaver's first mouse position, from which it counts
    int mouse_x_ = 0, mouse_y_ = 0;
    bool seen_active_ = false;
    std::chrono::steady_clock::time_point last_present_{};
    std::unique_ptr<WaveOut> sound_;
    Overlay overlay_;  // the notice and the keys over the picture
    WindowGif gif_{[this](const std::string& line) { show_notice(line); }};
};

}  // namespace

std::unique_ptr<Display> open_win32_display(Machine& machine, std::string& why)
{
    auto display = std::make_unique<Win32Display>();
    if (!display->open(machine, why)) return nullptr;
    return display;
}

}  // namespace pc
