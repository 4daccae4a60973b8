// Standard input as the host gives it: whether there is any, whether it is a terminal (put
// in raw mode while the program runs), reads that never wait, and what a wait for more
// input waits on. Each kind of host has its own file of it (posix/, windows/).
#pragma once

#include <cstddef>
#include <memory>

#include "pc/machine/wake_source.h"

namespace pc {

class HostInput {
public:
    HostInput();
    ~HostInput();
    HostInput(const HostInput&) = delete;
    HostInput& operator=(const HostInput&) = delete;

    // Takes over file descriptor fd; a terminal goes into raw mode. False when fd is not open.
    bool open(int fd);
    bool is_terminal() const { return terminal_; }
    // The terminal is in raw mode now: a line feed does not return the cursor.
    bool is_raw() const { return raw_; }
    // Puts a terminal back as it was. Safe to call more than once and from a signal handler.
    void restore();
    // The program is about to stop (Ctrl+Z): a terminal in raw mode is put back as it was
    // for the shell, to go raw again on resume. Safe from a signal handler.
    void hold();
    // The program goes on after a stop: a held terminal goes into raw mode again, and so
    // does one that the shell set back while the program was stopped, once the program
    // has the terminal again (is in the foreground). Safe from a signal handler.
    void resume();

    // Reads at most want bytes of what has arrived, never waiting: how many (above 0), 0 when
    // nothing has come yet, -1 when nothing more ever will. A terminal's text comes as UTF-8
    // when the host gives it as characters.
    long read_ready(char* out, std::size_t want);
    // What a wait for more input waits on, or kNoWakeSource when nothing will wake it (a
    // file, which is read to its end without waiting).
    WakeSource wake_source() const;

private:
    struct State;  // the host's own: the terminal's settings to put back, a reader
    std::unique_ptr<State> state_;
    int fd_ = -1;
    bool terminal_ = false;
    bool raw_ = false;
    bool held_ = false;  // raw mode was given up for a stop, and comes back on resume
};

}  // namespace pc
