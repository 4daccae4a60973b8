/*
 * Formats each line in a fixed stack buffer and appends it in one call; a failed append ends
 * tracing.
 */
#include "pc/machine/trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "util/shown_text.h"

namespace pc {

bool Trace::open(const std::string& path, const std::string& name, std::string& error)
{
    path_ = path;
    name_ = name;
    return file_.open(path, error);
}

void Trace::close() { file_.close(); }

void Trace::write_line(const char* format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the uncut length: a 300-character line gives 300, capped to 126, so the
    // newline replaces the terminator at text[126].
    if (n > static_cast<int>(sizeof text) - 2) n = static_cast<int>(sizeof text) - 2;
    text[n++] = '\n';
    if (!file_.append(std::string_view(text, static_cast<std::size_t>(n)))) {
        std::fprintf(stderr, "zapnik: %s: cannot write the trace file '%s': %s; tracing stops here\n", name_.c_str(),
                     shown_text(path_).c_str(), std::strerror(errno));
        failed_ = true;
        // With the file closed, line() skips its calls, so the message is not repeated.
        close();
    }
}

}  // namespace pc
