// Standard output as the PC's console: the program's bytes go out unchanged to a file or a
// pipe; a UTF-8 terminal gets the characters code page 437 shows for them, and a terminal
// starts a fresh line where the PC's screen was cleared. Text screens
// (the window's, say) get the bytes as they are.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace pc {

// Whether file descriptor fd is a terminal whose character set is UTF-8 (after the
// locale of the environment; on Windows, every console, which is given UTF-16).
bool is_utf8_terminal(int fd);

struct StandardOutput {
    using Sink = std::function<void(std::string_view)>;

    bool terminal = false;  // standard output is a terminal
    bool utf8 = false;      // standard output is a UTF-8 terminal
    // Everything the program writes to standard output, after line ends became CR LF.
    std::vector<Sink> text_sinks;

    // The cursor of standard output's terminal is at the start of a line: nothing was written
    // yet, or the last that moved it was a line end. A message on the same terminal starts
    // on a fresh line when it is not.
    bool at_line_start = true;

    // Writes bytes to standard output and to every text sink.
    void write(std::string_view bytes);

    // The video mode is text again. A PC's screen was cleared, so what the program writes
    // next stood at its top; a terminal keeps its lines, and what comes next starts on a
    // line of its own there. A file or a pipe gets the program's bytes, nothing more.
    void text_mode_set();
};

}  // namespace pc
