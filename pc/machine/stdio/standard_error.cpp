#include "pc/machine/stdio/standard_error.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "pc/machine/machine.h"
#include "util/output_file.h"

namespace pc {
namespace {

Machine* owner = nullptr;
bool to_terminal = false;

// text with a carriage return before every line feed that has none.
std::string with_cr_lf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

[[maybe_unused]] ssize_t write_error(void*, const char* bytes, size_t size)
{
    std::string_view text(bytes, size);
    std::string converted;
    if (to_terminal && owner != nullptr && owner->stdin_keys.is_raw()) {
        converted = with_cr_lf(text);
        text = converted;
    }
    write_all(STDERR_FILENO, text);  // a closed standard error loses the text, never the program
    return static_cast<ssize_t>(size);
}

}  // namespace

void route_error_output(Machine& m)
{
    owner = &m;
    to_terminal = isatty(STDERR_FILENO) != 0;
    if (!to_terminal) return;  // a file or a pipe takes the lines as they are
#ifndef __EMSCRIPTEN__  // a web page's standard error is no terminal that raw mode could change
    cookie_io_functions_t calls{};
    calls.write = write_error;
    FILE* stream = fopencookie(nullptr, "w", calls);
    if (stream == nullptr) return;
    std::setvbuf(stream, nullptr, _IOLBF, 0);
    std::fflush(stderr);
    stderr = stream;
#endif
}

}  // namespace pc
