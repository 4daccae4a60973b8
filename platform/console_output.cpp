#include "platform/console_output.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/models/cp437.h"
#include "platform/machine.h"

namespace pc {
namespace {

void write_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;  // a closed or full output loses text but never stops the program
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool is_utf8_terminal(int fd)
{
    if (!isatty(fd)) return false;
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

std::string cp437_bytes_to_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    for (const char b : bytes) {
        const auto byte = static_cast<uint8_t>(b);
        if (byte < 0x80) out += b;  // control characters keep their meaning on a terminal
        else append_utf8(out, cp437_to_unicode(byte));
    }
    return out;
}

void write_console(Machine& m, std::string_view bytes)
{
    if (m.stdout_utf8) {
        const std::string text = cp437_bytes_to_utf8(bytes);
        write_all(1, text.data(), text.size());
    } else {
        write_all(1, bytes.data(), bytes.size());
    }
    for (auto& sink : m.text_sinks) sink(bytes);
}

}  // namespace pc
