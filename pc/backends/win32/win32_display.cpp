#include "pc/backends/win32/win32_display.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pc/backends/common/first_window.h"
#include "pc/backends/common/overlay_drawing.h"
#include "pc/backends/common/window_front.h"
#include "pc/backends/win32/virtual_keys.h"
#include "pc/backends/win32/wave_out.h"
#include "pc/backends/win32/window_dpi.h"
#include "pc/hardware/cp437.h"
#include "pc/machine/machine.h"
#include "pc/machine/stop_signals.h"
#include "util/utf8.h"

namespace pc {
namespace {

constexpr int64_t kMs = 1'000'000;
// A preview's parent tells its child nothing of its size: it is looked at this often.
constexpr DWORD kPreviewLookMs = 100;
// How far the mouse may move over the screensaver before it counts: Windows sends a move
// when the window appears, and a mouse on a desk shakes a little.
constexpr int kMouseSlackPixels = 4;
constexpr const wchar_t* kClass = L"Zapnik";
constexpr const wchar_t* kScreensaverTitle = L"Zapnik screensaver";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

// UTF-8 text as Windows' own UTF-16.
std::wstring wide(const char* utf8)
{
    const std::u16string text = utf8_to_utf16(utf8);
    return std::wstring(text.begin(), text.end());
}

Modifiers modifiers_now()
{
    return Modifiers{.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                     .ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0,
                     .alt = (GetKeyState(VK_MENU) & 0x8000) != 0};
}

class Win32Display final : public WindowFront {
public:
    ~Win32Display() override
    {
        stop_recordings();
        sound_.reset();
        if (window_ != nullptr) DestroyWindow(window_);
        // The bitmap is selected into the memory DC, and a bitmap selected cannot be deleted.
        if (memory_dc_ != nullptr) DeleteDC(memory_dc_);
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        if (kind_ == ManagerWindow::Kind::root) ShowCursor(TRUE);
    }

    bool open(Machine& m, std::string& error)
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
                error = "there is no window " + std::to_string(m.settings.manager_window.id) + " to draw in";
                return false;
            }
            RECT r{};
            GetClientRect(parent_, &r);
            window_ = CreateWindowExW(0, kClass, wide(kWindowTitle).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, r.right,
                                      r.bottom, parent_, nullptr, instance, this);
        } else if (kind_ == ManagerWindow::Kind::root) {  // the screensaver: every monitor's area
            const Rect all = find_monitors();
            window_ = CreateWindowExW(WS_EX_TOPMOST, kClass, kScreensaverTitle, WS_POPUP | WS_VISIBLE, all.x, all.y,
                                      all.w, all.h, nullptr, nullptr, instance, this);
            ShowCursor(FALSE);
        } else {
            // Where Windows opens it (the monitor its launcher asks for, else the primary one),
            // then sized for that monitor, before it shows.
            window_ = CreateWindowExW(0, kClass, wide(kWindowTitle).c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                      640, 480, nullptr, nullptr, instance, this);
            if (window_ != nullptr) size_for_monitor(m);
        }
        if (window_ == nullptr) {
            error = "cannot make a window (Windows error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        memory_dc_ = CreateCompatibleDC(nullptr);
        RECT client{};
        GetClientRect(window_, &client);
        if (!make_picture(client.right, client.bottom)) {
            error = "cannot make the window's picture";
            return false;
        }
        start(m);
        if (kind_ == ManagerWindow::Kind::none) {
            ShowWindow(window_, SW_SHOWNORMAL);
            if (m.settings.fullscreen) toggle_fullscreen();
        }
        if (m.settings.sound && !m.clock.is_virtual() && kind_ != ManagerWindow::Kind::id)  // a preview is silent
            sound_ = open_sound(m, open_wave_out);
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
        follow_hold(m);
        present(m, false);
    }

    bool delivers_keys() const override { return true; }

private:
    void wait_for_events(Machine&, uint64_t, int64_t left_ns, WakeSource wake) override
    {
        DWORD ms = left_ns < 0 ? INFINITE : static_cast<DWORD>((left_ns + kMs - 1) / kMs);  // not a ms early
        if (kind_ == ManagerWindow::Kind::id) ms = std::min(ms, kPreviewLookMs);
        HANDLE handles[2];
        DWORD count = 0;
        if (wake != kNoWakeSource) handles[count++] = wake;
        if (stop_wake_source() != kNoWakeSource) handles[count++] = stop_wake_source();
        MsgWaitForMultipleObjectsEx(count, handles, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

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
                redraw_all();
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
            if (takes_text() && !screensaver) type_character(m, static_cast<wchar_t>(w));
            return 0;
        case WM_SYSCHAR: return 0;  // with Alt: the key went through key_down
        case WM_DISPLAYCHANGE:      // a monitor came, went or changed: the screensaver covers them as they are now
            if (screensaver) {
                const Rect all = find_monitors();
                SetWindowPos(window_, HWND_TOPMOST, all.x, all.y, all.w, all.h, SWP_NOACTIVATE);
                redraw_all();
            }
            break;
        case WM_DPICHANGED: follow_dpi(HIWORD(w), *reinterpret_cast<const RECT*>(l)); return 0;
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
        const VirtualKey key{static_cast<unsigned>(w), static_cast<unsigned>((l >> 16) & 0xFF), (l & (1 << 24)) != 0};
        const KeyMeaning meaning = map_virtual_key(key, modifiers_now());
        // Whether the character that follows counts is judged by this key: one that gave a
        // code of its own (Enter, Esc, Ctrl+A) also gives a WM_CHAR, which is not a second key.
        take_key(m, WindowKey{.id = w,
                              .repeat = (l & (1 << 30)) != 0,
                              .modifier = is_modifier(w),
                              .text_counts = meaning.kind == KeyMeaning::Kind::text,
                              .meaning = meaning});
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

    // A screensaver's window and a preview keep their name.
    void set_title(const char* utf8) override
    {
        if (kind_ == ManagerWindow::Kind::none) SetWindowTextW(window_, wide(utf8).c_str());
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

    // The screensaver's monitors, each its own picture: their areas in the window over all of
    // them (the virtual screen), whose place and size on the desktop this answers.
    Rect find_monitors()
    {
        std::vector<RECT> found;
        EnumDisplayMonitors(
            nullptr, nullptr,
            [](HMONITOR, HDC, LPRECT r, LPARAM list) {
                reinterpret_cast<std::vector<RECT>*>(list)->push_back(*r);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        const Rect all{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
        monitors_.clear();
        for (const RECT& r : found)
            monitors_.push_back(Rect{r.left - all.x, r.top - all.y, r.right - r.left, r.bottom - r.top});
        while (more_presenters_.size() + 1 < monitors_.size())
            more_presenters_.push_back(std::make_unique<Presenter>());
        return all;
    }

    // The room for the window's inside on monitor, at dpi: its work area less the frame.
    static WindowSize room_on(HMONITOR monitor, UINT dpi)
    {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(monitor, &info)) return WindowSize{640, 480};
        const RECT frame = frame_at(0, 0, dpi);
        return WindowSize{(info.rcWork.right - info.rcWork.left) - (frame.right - frame.left),
                          (info.rcWork.bottom - info.rcWork.top) - (frame.bottom - frame.top)};
    }

    // The window's rectangle around an inside of width x height at dpi, its inside at 0, 0.
    static RECT frame_at(int width, int height, UINT dpi)
    {
        RECT r{0, 0, width, height};
        AdjustWindowRectExForDpi(&r, kWindowStyle, FALSE, 0, dpi);
        return r;
    }

    // The first window, on the monitor Windows put it on and at that monitor's DPI: the size
    // the settings ask for, else the window's rule (first_window.h) within the monitor's work
    // area, frame and all; moved back inside the work area where it would stand out of it.
    void size_for_monitor(const Machine& m)
    {
        const HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
        dpi_ = GetDpiForWindow(window_);
        const WindowSize room = room_on(monitor, dpi_);
        const Rect inside = m.settings.scale != 0 ? Rect{0, 0, 640 * static_cast<int>(m.settings.scale),
                                                         480 * static_cast<int>(m.settings.scale)}
                                                  : first_window_size(room.width, room.height, 0);
        const RECT frame = frame_at(inside.w, inside.h, dpi_);
        const int w = frame.right - frame.left, h = frame.bottom - frame.top;
        RECT at{};
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetWindowRect(window_, &at);
        GetMonitorInfoW(monitor, &info);
        const RECT& work = info.rcWork;
        const int x = std::max<int>(work.left, std::min<int>(at.left, work.right - w));
        const int y = std::max<int>(work.top, std::min<int>(at.top, work.bottom - h));
        SetWindowPos(window_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Moved to a monitor of another DPI: where Windows suggests, as large to the eye as before
    // and a whole multiple of 640 x 480 when it was one (window_dpi.h); full screen covers the
    // new monitor.
    void follow_dpi(UINT dpi, const RECT& suggested)
    {
        const HMONITOR monitor = MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST);
        if (fullscreen_) {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info)) {
                const RECT& r = info.rcMonitor;
                SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
        } else if (kind_ == ManagerWindow::Kind::none) {
            RECT client{};
            GetClientRect(window_, &client);
            const WindowSize room = room_on(monitor, dpi);
            const Rect inside = inside_after_dpi_change(client.right, client.bottom, static_cast<int>(dpi_),
                                                        static_cast<int>(dpi), room.width, room.height);
            const RECT frame = frame_at(inside.w, inside.h, dpi);
            SetWindowPos(window_, nullptr, suggested.left, suggested.top, frame.right - frame.left,
                         frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        dpi_ = dpi;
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

    WindowSize window_size() const override { return WindowSize{width_, height_}; }

    // The part of the picture that shows area of the window, as a window of its own.
    Target target_in(const Rect& area) const
    {
        const Rect r = intersection(area, Rect{0, 0, width_, height_});
        if (r.empty()) return Target{pixels_, width_, 0, 0, PixelFormat{16, 8, 0, 0}};
        return Target{pixels_ + static_cast<std::ptrdiff_t>(r.y) * width_ + r.x, width_, r.w, r.h,
                      PixelFormat{16, 8, 0, 0}};
    }

    // Into the picture, then what changed of it onto the window. The screensaver over several
    // monitors draws the frame into each monitor's area, each its own 4:3 picture through a
    // presenter of its own, in the look of the first.
    bool paint(Presenter& presenter, const Frame& frame, const Overlay& overlay, bool all) override
    {
        if (monitors_.size() <= 1) {
            rects_ = presenter.present(frame, target(), all);
            if (!rects_.empty() || all) draw_overlay(overlay, target(), rects_);
        } else {
            rects_.clear();
            for (std::size_t i = 0; i < monitors_.size(); ++i) {
                const Target part = target_in(monitors_[i]);
                if (part.width <= 0 || part.height <= 0) continue;
                Presenter& p = i == 0 ? presenter : *more_presenters_[i - 1];
                p.set_look(presenter.look());
                drawn_ = p.present(frame, part, all);  // into a buffer kept from frame to frame
                if (!drawn_.empty() || all) draw_overlay(overlay, part, drawn_);
                const int x = std::max(monitors_[i].x, 0), y = std::max(monitors_[i].y, 0);
                for (const Rect& r : drawn_) rects_.push_back(Rect{r.x + x, r.y + y, r.w, r.h});
            }
        }
        for (const Rect& r : rects_) {
            const RECT wr{r.x, r.y, r.x + r.w, r.y + r.h};
            InvalidateRect(window_, &wr, FALSE);
        }
        if (!rects_.empty()) UpdateWindow(window_);
        return true;
    }

    // Full screen is a borderless window over the monitor the window is on, and back.
    void toggle_fullscreen() override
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
        redraw_all();
    }

    Machine* machine_ = nullptr;
    ManagerWindow::Kind kind_ = ManagerWindow::Kind::none;
    HWND window_ = nullptr;
    HWND parent_ = nullptr;  // a preview's
    HDC memory_dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<Rect> rects_;                                  // what was painted
    std::vector<Rect> drawn_;                                  // one monitor's part of rects_, in its own place
    std::vector<Rect> monitors_;                               // the screensaver's: each monitor's area in the window
    std::vector<std::unique_ptr<Presenter>> more_presenters_;  // each monitor's after the first
    wchar_t high_surrogate_ = 0;
    bool fullscreen_ = false;
    UINT dpi_ = 96;  // the DPI of the monitor the window is on
    WINDOWPLACEMENT placement_{};
    bool mouse_seen_ = false;  // the screensaver's first mouse position, from which it counts
    int mouse_x_ = 0, mouse_y_ = 0;
    bool seen_active_ = false;
    std::unique_ptr<WaveOut> sound_;
};

}  // namespace

std::unique_ptr<Display> open_win32_display(Machine& machine, std::string& error)
{
    return open_window<Win32Display>(machine, error);
}

}  // namespace pc
