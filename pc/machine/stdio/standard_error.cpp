#include "pc/machine/stdio/standard_error.h"

#include <sys/stat.h>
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
bool beside_output = false;  // standard output is the same terminal

bool same_terminal(int a, int b)
{
    struct stat sa {}, sb {};
    return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) &&
           sa.st_rdev == sb.st_rdev;
}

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
    const bool raw = to_terminal && owner != nullptr && owner->stdin_keys.is_raw();
    // A message starts a line of its own: the program's text may have stopped mid-line, and
    // goes on on the line after the message.
    if (beside_output && owner != nullptr && !owner->console.at_line_start && !text.empty()) {
        converted = raw ? "\r\n" : "\n";
        owner->console.at_line_start = true;
    }
    if (raw) converted += with_cr_lf(text);
    else if (!converted.empty()) converted += text;
    if (!converted.empty()) text = converted;
    write_all(STDERR_FILENO, text);  // a closed standard error loses the text, never the program
    return static_cast<ssize_t>(size);
}

}  // namespace

void route_error_output(Machine& m)
{
    owner = &m;
    to_terminal = isatty(STDERR_FILENO) != 0;
    beside_output = same_terminal(STDOUT_FILENO, STDERR_FILENO);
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
