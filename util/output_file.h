// Opening a file that the machine writes (trace, recording, snapshot) without ever blocking:
// a FIFO that nothing reads would otherwise hold the program in open.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pc {

// open(path, flags, mode) that never waits for a FIFO's other end; the descriptor blocks as
// usual afterwards. -1 with errno set when it cannot be opened.
int open_without_blocking(const char* path, int flags, unsigned mode = 0);

// Creates or truncates path for writing, by the rule of every output (output_rule.h): a
// regular file, nothing yet, or a stream's place (a FIFO, a device, /dev/stdout); -1 with
// the reason in error when it cannot, also for a FIFO that no program has open for reading,
// and for what the rule leaves as it is (a folder, a socket, a disk). The descriptor blocks as usual afterwards.
int open_output_file(const std::string& path, std::string& error);

// The same as a stdio stream ("wb"); null with the reason in error.
std::FILE* open_output_stream(const std::string& path, std::string& error);

// Writes all of bytes to fd, again after a signal cuts a write short; false with errno set
// when the output takes no more.
bool write_all(int fd, std::string_view bytes);

// Whether path names an existing FIFO.
bool is_fifo(const std::string& path);

// The program is ending on a stop request and waits no longer for the readers of outputs
// that are no files (a FIFO, a pipe, a terminal, standard output and error among them): from
// now on what they do not take at once is lost, and a write that waits for them fails.
// Files are written as ever. Safe from a signal handler; on a host whose writes cannot be
// made to stop waiting, what is blocked is cut short where the stop is caught.
void stop_waiting_for_readers();
// Standard output and error, which the program shares with others, wait for their readers
// again as they did before (at the end, once the outputs are complete). Safe from a signal
// handler.
void wait_for_readers_again();

}  // namespace pc
