// Standard input on Windows. A console is put in a raw mode of its own (no echo, no line
// editing, Ctrl+C still stops) with the cursor and function keys given as the escape
// sequences a terminal sends, so the same decoding reads them; its characters come as UTF-16
// and go on as UTF-8. A pipe cannot be waited on, so a thread of its own reads it and wakes
// the waits; a file is read to its end.
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

#include "pc/machine/stdio/host_input.h"
#include "util/utf8.h"

namespace pc {

struct HostInput::State {
    enum class Kind { none, console, pipe, file };
    Kind kind = Kind::none;
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD saved_mode = 0;
    // A pipe's reader thread hands over what it read; `ready` is set while there is some,
    // or once the pipe has ended.
    HANDLE ready = nullptr;
    std::mutex mutex;
    std::string arrived;
    bool pipe_ended = false;

    void read_pipe()
    {
        char chunk[4096];
        for (;;) {
            DWORD n = 0;
            const bool ok = ReadFile(handle, chunk, sizeof chunk, &n, nullptr) && n > 0;
            const std::lock_guard lock(mutex);
            if (ok) arrived.append(chunk, n);
            else pipe_ended = true;
            SetEvent(ready);
            if (!ok) return;
        }
    }

    // Whether a key with a character waits among the console's events; the others (keys
    // going up, the mouse, the focus) are taken away, so they wake no wait.
    bool console_has_text()
    {
        INPUT_RECORD records[64];
        DWORD n = 0;
        while (PeekConsoleInputW(handle, records, 64, &n) && n > 0) {
            for (DWORD i = 0; i < n; ++i)
                if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown &&
                    records[i].Event.KeyEvent.uChar.UnicodeChar != 0)
                    return true;
            ReadConsoleInputW(handle, records, n, &n);
        }
        return false;
    }
};

HostInput::HostInput() : state_(std::make_unique<State>()) {}
HostInput::~HostInput() = default;

bool HostInput::open(int fd)
{
    fd_ = fd;
    State& s = *state_;
    s.handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (s.handle == INVALID_HANDLE_VALUE || s.handle == nullptr) return false;
    const DWORD type = GetFileType(s.handle);
    if (type == FILE_TYPE_CHAR && GetConsoleMode(s.handle, &s.saved_mode)) {
        s.kind = State::Kind::console;
        terminal_ = true;
        const DWORD raw = (s.saved_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                          ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS;
        // Consoles before Windows 10 have no escape sequences: there only characters come.
        if (!SetConsoleMode(s.handle, raw | ENABLE_VIRTUAL_TERMINAL_INPUT)) SetConsoleMode(s.handle, raw);
        // The console's output is not changed: a line feed still returns the cursor.
        return true;
    }
    if (type == FILE_TYPE_PIPE) {
        s.kind = State::Kind::pipe;
        s.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (s.ready == nullptr) return false;
        std::thread([&s] { s.read_pipe(); }).detach();  // ends with the process
        return true;
    }
    s.kind = State::Kind::file;  // a file, or a device such as NUL
    return true;
}

void HostInput::restore()
{
    if (state_->kind == State::Kind::console) SetConsoleMode(state_->handle, state_->saved_mode);
}

// A console has no job control: no stop hands it back to another program meanwhile.
void HostInput::hold() {}
void HostInput::resume() {}

long HostInput::read_ready(char* out, std::size_t want)
{
    State& s = *state_;
    switch (s.kind) {
    case State::Kind::console: {
        if (!s.console_has_text()) return 0;
        wchar_t text[64];
        DWORD n = 0;
        const DWORD room = static_cast<DWORD>(std::min<std::size_t>(64, want / 4));
        if (room == 0 || !ReadConsoleW(s.handle, text, room, &n, nullptr)) return 0;
        const std::string utf8 = utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), n));
        std::copy(utf8.begin(), utf8.end(), out);
        return static_cast<long>(utf8.size());
    }
    case State::Kind::pipe: {
        const std::lock_guard lock(s.mutex);
        const std::size_t n = std::min(want, s.arrived.size());
        s.arrived.copy(out, n);
        s.arrived.erase(0, n);
        if (s.arrived.empty() && !s.pipe_ended) ResetEvent(s.ready);
        if (n == 0) return s.pipe_ended ? -1 : 0;
        return static_cast<long>(n);
    }
    case State::Kind::file: {
        DWORD n = 0;
        if (!ReadFile(s.handle, out, static_cast<DWORD>(want), &n, nullptr) || n == 0) return -1;
        return static_cast<long>(n);
    }
    case State::Kind::none: break;
    }
    return -1;
}

WakeSource HostInput::wake_source() const
{
    switch (state_->kind) {
    case State::Kind::console: return state_->handle;
    case State::Kind::pipe: return state_->ready;
    default: return kNoWakeSource;
    }
}

}  // namespace pc
