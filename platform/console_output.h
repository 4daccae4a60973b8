// Standard output as the PC's console: the program's bytes go out unchanged to a file or a
// pipe; a UTF-8 terminal gets the characters code page 437 shows for them. Text screens
// (the machine's text_sinks) get the bytes.
#pragma once

#include <string>
#include <string_view>

namespace pc {

struct Machine;

// Whether file descriptor fd is a terminal whose character set is UTF-8 (after the
// locale of the environment).
bool is_utf8_terminal(int fd);

// bytes as a UTF-8 terminal should show them: code page 437 for bytes 128-255.
std::string cp437_bytes_to_utf8(std::string_view bytes);

// Writes bytes to standard output and to every text sink.
void write_console(Machine& m, std::string_view bytes);

}  // namespace pc
