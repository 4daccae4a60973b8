// Standard input on POSIX: a terminal is switched to raw mode (no echo, no line editing,
// Enter gives 13) and back; what has arrived is read after poll says it has.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "pc/machine/stdio/host_input.h"

namespace pc {

struct HostInput::State {
    termios saved{};
    termios raw{};
};

HostInput::HostInput() : state_(std::make_unique<State>()) {}
HostInput::~HostInput() = default;

bool HostInput::open(int fd)
{
    fd_ = fd;
    if (fcntl(fd, F_GETFL) < 0) return false;
    terminal_ = isatty(fd) != 0;
    if (!terminal_ || tcgetattr(fd, &state_->saved) != 0) return true;
    termios& raw = state_->raw;
    raw = state_->saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);  // ISIG stays: Ctrl+C still stops
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // output already carries CR LF
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(fd, TCSANOW, &raw) == 0;
    return true;
}

void HostInput::restore()
{
    if (raw_) tcsetattr(fd_, TCSANOW, &state_->saved);
    raw_ = false;
    held_ = false;
}

void HostInput::hold()
{
    if (!raw_) return;
    if (tcgetpgrp(fd_) == getpgrp()) tcsetattr(fd_, TCSANOW, &state_->saved);
    raw_ = false;
    held_ = true;
}

void HostInput::resume()
{
    if (!held_ && !raw_) return;
    // From the background a change of the terminal would stop the program again: the
    // change waits for the stop that puts it in the foreground.
    if (tcgetpgrp(fd_) != getpgrp()) return;
    held_ = !(tcsetattr(fd_, TCSANOW, &state_->raw) == 0);
    raw_ = !held_;
}

long HostInput::read_ready(char* out, std::size_t want)
{
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return 0;
    const ssize_t n = ::read(fd_, out, want);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return n <= 0 ? -1 : static_cast<long>(n);
}

WakeSource HostInput::wake_source() const { return fd_; }

}  // namespace pc
