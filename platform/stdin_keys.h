// Standard input as a key source. A terminal is switched to raw mode (no echo, no line
// editing, Enter gives 13) and its escape sequences become two-code keys; redirected input
// gives its bytes as keys typed ahead.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>

#include "platform/key_buffer.h"

namespace pc {

// Decodes the bytes that one read from a terminal gave: characters, and escape sequences
// as 0 + scan code. A lone Esc at the end of a read is the Esc key. On a UTF-8 terminal a
// character becomes its code page 437 byte, or nothing when the PC has no such character.
void decode_terminal_bytes(const std::string& bytes, std::string& rest, KeyBuffer& keys, bool utf8 = false);

class StdinKeys {
public:
    // Takes over file descriptor fd (standard input); a terminal goes into raw mode.
    void open(int fd = 0, bool utf8 = false);
    // Puts a terminal back as it was. Safe to call more than once and from a signal handler.
    void restore();

    // Moves whatever input has arrived into keys, as far as keys has room. Never blocks.
    void pull(KeyBuffer& keys);
    // The descriptor to wait on for new input, or -1 when nothing more can come from it
    // (ended) or input is already waiting to be pulled.
    int watch_fd(const KeyBuffer& keys) const;
    // More keys may come from here.
    bool live() const { return fd_ >= 0 && !ended_; }
    bool is_terminal() const { return terminal_; }

private:
    int fd_ = -1;
    bool terminal_ = false;
    bool ended_ = true;
    bool raw_ = false;
    bool utf8_ = false;
    termios saved_{};
    std::string rest_;  // bytes read but not yet keys: the buffer was full
};

}  // namespace pc
