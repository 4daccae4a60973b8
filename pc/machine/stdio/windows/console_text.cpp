// The standard streams on Windows. The C runtime starts them in text mode, which would make
// every line feed CR LF (and the machine's CR LF CR CR LF); here they pass bytes as they are,
// so a file or a pipe gets the same bytes as on any other host. A console gets the text as
// UTF-16, which shows the PC's characters whatever the console's code page is.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>

#include "pc/machine/stdio/console_text.h"
#include "pc/machine/stdio/standard_output.h"
#include "pc/machine/stdio/windows/standard_streams.h"
#include "util/output_file.h"
#include "util/utf8.h"

namespace pc {
namespace {

HANDLE console_of(int fd)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)
               ? handle
               : nullptr;
}

}  // namespace

bool open_missing_standard_stream(int fd, const char* device)
{
    std::FILE* const streams[] = {stdin, stdout, stderr};
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    const intptr_t handle = _get_osfhandle(fd);
    if (handle != -1 && handle != -2 && _fileno(streams[fd]) == fd) return false;
    const int opened = ::_open(device, (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (opened < 0) return false;
    if (opened != fd) {
        const bool placed = ::_dup2(opened, fd) == 0;
        ::_close(opened);
        if (!placed) return false;
    }
#ifdef _UCRT
    std::freopen(device, fd == 0 ? "rb" : "wb", streams[fd]);
#else
    streams[fd]->_file = fd;  // msvcrt's stream, which freopen would refuse
#endif
    SetStdHandle(standard[fd], reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
    return true;
}

void prepare_standard_streams()
{
    // A program of the GUI subsystem started with no standard streams gets the null device.
    for (int fd = 0; fd <= 2; ++fd) {
        open_missing_standard_stream(fd, "NUL");
        _setmode(fd, _O_BINARY);
    }
}

void silence_standard_error()
{
    const int null = ::_open("NUL", _O_WRONLY | _O_BINARY);
    if (null >= 0 && null != 2) ::_dup2(null, 2), ::_close(null);
}

bool is_terminal(int fd) { return console_of(fd) != nullptr; }

// A program has one console at most.
bool same_terminal(int a, int b) { return console_of(a) != nullptr && console_of(b) != nullptr; }

bool is_utf8_terminal(int fd) { return console_of(fd) != nullptr; }

void write_terminal_text(int fd, std::string_view utf8)
{
    const HANDLE console = console_of(fd);
    if (console == nullptr) {
        write_all(fd, utf8);
        return;
    }
    const std::u16string text = utf8_to_utf16(utf8);
    DWORD written = 0;
    WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Windows' consoles need no other line ends: their input's raw mode leaves the output alone.
bool route_standard_error(void (*)(std::string_view)) { return false; }

}  // namespace pc
