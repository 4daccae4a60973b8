// The host's standard streams as the machine uses them: opened at start, whether one is a
// terminal, text written to a terminal, and standard error's stream replaced by one of the
// machine's own. Each kind of host has its own file of these (posix/, windows/).
#pragma once

#include <cstddef>
#include <string_view>

namespace pc {

// Descriptors 0, 1 and 2 that the program was started without are opened on the null
// device, so that no file the machine opens takes their place and receives the program's
// text; and all three pass bytes as they are (Windows' C runtime would change line ends).
void prepare_standard_streams();

// From now on, what is written to standard error goes to the null device.
void silence_standard_error();

// Whether file descriptor fd is a terminal (on Windows, a console).
bool is_terminal(int fd);

// Whether descriptors a and b are one and the same terminal.
bool same_terminal(int a, int b);

// Writes UTF-8 text to the terminal fd is, as the terminal shows characters.
void write_terminal_text(int fd, std::string_view utf8);

// From now on, what the program writes to stderr goes through write; false when the host
// cannot put a stream of the machine's own in its place.
bool route_standard_error(void (*write)(std::string_view text));

}  // namespace pc
