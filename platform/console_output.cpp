/*
 * Sends the program's output to descriptor 1, converted from code page 437 when utf8 is set, and
 * then to the text sinks, which get the original bytes either way.
 */
#include "platform/console_output.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/models/cp437.h"

namespace pc {
namespace {

void write_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        // A write may take only part of the bytes, so the loop goes on from where it stopped.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;  // a closed or full output loses text but never stops the program
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

}  // namespace

bool is_utf8_terminal(int fd)
{
    if (!isatty(fd)) return false;
    // Without this the C locale is in force and nl_langinfo does not report the user's character
    // set.
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

void ConsoleOutput::write(std::string_view bytes) const
{
    if (utf8) {
        const std::string text = cp437_bytes_to_utf8(bytes);
        write_all(1, text.data(), text.size());
    } else {
        write_all(1, bytes.data(), bytes.size());
    }
    for (const auto& sink : text_sinks) sink(bytes);
}

}  // namespace pc
