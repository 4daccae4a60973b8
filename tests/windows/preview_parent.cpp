// A test helper for the screensaver's preview under Wine: a window that stands for the
// preview box of Windows' screensaver settings. It prints its HWND and client size, then
// answers lines on standard input:
//   child          prints the first child window's HWND and client size ("child 0 0 0": none)
//   resize W H     makes its client area W x H, and prints "resized W H"
//   close          destroys the window (and with it the child), and ends
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr UINT kCommand = WM_APP + 1;  // wParam: a std::string* to take over

void say(const char* format, long long a, long b, long c)
{
    std::printf(format, a, b, c);
    std::fflush(stdout);
}

void command(HWND window, const std::string& line)
{
    if (line == "child") {
        const HWND child = GetWindow(window, GW_CHILD);
        RECT r{};
        if (child != nullptr) GetClientRect(child, &r);
        say("child %lld %ld %ld\n", static_cast<long long>(reinterpret_cast<uintptr_t>(child)), r.right, r.bottom);
    } else if (line.rfind("resize ", 0) == 0) {
        int w = 0, h = 0;
        std::sscanf(line.c_str() + 7, "%d %d", &w, &h);
        RECT r{0, 0, w, h};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(window, &r);
        say("resized %lld %ld %ld\n", r.right, r.bottom, 0);
    } else if (line == "close") {
        DestroyWindow(window);
    }
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == kCommand) {
        const auto* line = reinterpret_cast<std::string*>(w);
        command(window, *line);
        delete line;
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

int main()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PreviewParent";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&wc);
    RECT r{0, 0, 152, 112};  // the size of Windows' own preview box
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const HWND window =
        CreateWindowW(L"PreviewParent", L"Preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                      r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    GetClientRect(window, &r);
    say("%lld %ld %ld\n", static_cast<long long>(reinterpret_cast<uintptr_t>(window)), r.right, r.bottom);
    std::thread([window] {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
            buffer[std::strcspn(buffer, "\r\n")] = 0;
            PostMessageW(window, kCommand, reinterpret_cast<WPARAM>(new std::string(buffer)), 0);
        }
    }).detach();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
