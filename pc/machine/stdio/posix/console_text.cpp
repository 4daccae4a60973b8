// The standard streams on POSIX: a terminal's character set comes from the locale, and
// standard error can become a stream of the machine's own (glibc's fopencookie).
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "pc/machine/stdio/console_text.h"
#include "pc/machine/stdio/standard_output.h"
#include "util/output_file.h"

namespace pc {

void prepare_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) ::close(opened);  // cannot happen: the lowest is free
    }
}

void silence_standard_error()
{
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0 && null != STDERR_FILENO) dup2(null, STDERR_FILENO), ::close(null);
}

bool is_terminal(int fd) { return isatty(fd) != 0; }

bool same_terminal(int a, int b)
{
    struct stat sa {
    }, sb{};
    return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
           sa.st_rdev == sb.st_rdev;
}

bool is_utf8_terminal(int fd)
{
    if (!isatty(fd)) return false;
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

void write_terminal_text(int fd, std::string_view utf8) { write_all(fd, utf8); }

#ifdef __EMSCRIPTEN__  // a web page's standard error is no terminal that raw mode could change
bool route_standard_error(void (*)(std::string_view)) { return false; }
#else
namespace {

void (*error_writer)(std::string_view) = nullptr;

ssize_t write_error(void*, const char* bytes, size_t size)
{
    error_writer(std::string_view(bytes, size));
    return static_cast<ssize_t>(size);
}

}  // namespace

bool route_standard_error(void (*write)(std::string_view text))
{
    error_writer = write;
    cookie_io_functions_t calls{};
    calls.write = write_error;
    FILE* stream = fopencookie(nullptr, "w", calls);
    if (stream == nullptr) return false;
    std::setvbuf(stream, nullptr, _IOLBF, 0);
    std::fflush(stderr);
    stderr = stream;
    return true;
}
#endif

}  // namespace pc
