// Standard input as a key source. A terminal is switched to raw mode (no echo, no line
// editing, Enter gives 13) and its escape sequences become two-code keys; redirected input
// gives its bytes as keys typed ahead.
#pragma once

#include <cstdint>
#include <string>

#include "pc/hardware/keyboard/key_buffer.h"
#include "pc/machine/stdio/host_input.h"
#include "pc/machine/wake_source.h"

namespace pc {

// Decodes the bytes that one read from a terminal gave: characters, and escape sequences
// as 0 + scan code. A lone Esc at the end of a read is the Esc key. On a UTF-8 terminal a
// character becomes its code page 437 byte, or nothing when the PC has no such character;
// a byte that is not UTF-8 is given as it is. What is not decoded is left in rest: bytes
// the buffer had no room for, or (answer true) the start of a character still to come.
bool decode_terminal_bytes(const std::string& bytes, std::string& rest, KeyBuffer& keys, bool utf8 = false);

class StdinKeys {
public:
    // Takes over file descriptor fd (standard input); a terminal goes into raw mode.
    void open(int fd = 0, bool utf8 = false);
    // Puts a terminal back as it was. Safe to call more than once and from a signal handler.
    void restore();
    // Around a stop of the program (Ctrl+Z, then fg): the terminal is as it was while the
    // program is stopped, and raw again after. Safe from a signal handler.
    void hold() { host_.hold(); }
    void resume() { host_.resume(); }

    // How long the start of a character waits for the rest of it.
    static constexpr uint64_t kIncompleteWaitNs = 50'000'000;

    // Moves whatever input has arrived into keys, as far as keys has room. Never blocks.
    // now_ns is monotonic real time: what times out an incomplete character.
    void pull(KeyBuffer& keys, uint64_t now_ns);
    // The real time (as pull's now_ns) by which pull should run again, or UINT64_MAX.
    uint64_t wake_ns() const;
    // What to wait on for new input, or kNoWakeSource when nothing more can come from it
    // (ended) or input is already waiting to be pulled.
    WakeSource wake_source(const KeyBuffer& keys) const;
    // More keys may come from here.
    bool live() const { return opened_ && !ended_; }
    bool is_terminal() const { return host_.is_terminal(); }
    // The terminal is in raw mode now: a line feed does not return the cursor.
    bool is_raw() const { return host_.is_raw(); }

private:
    HostInput host_;
    bool opened_ = false;
    bool ended_ = true;
    bool utf8_ = false;
    std::string rest_;  // bytes read but not yet keys: the buffer was full, or a character is incomplete
    bool incomplete_ = false;
    uint64_t incomplete_due_ns_ = 0;

    void decode(const std::string& bytes, KeyBuffer& keys, uint64_t now_ns);
};

}  // namespace pc
