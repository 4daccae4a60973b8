// The host's file calls that POSIX and Windows make differently, beside open_without_blocking
// and is_fifo (output_file.h): what replacing a file whole takes. Each kind of host has its
// own file of them (posix/, windows/). Names are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The permission bits of the file at path, or otherwise when there is none (or the host
// keeps none).
unsigned file_mode_or(const std::string& path, unsigned otherwise);

// Gives the open file fd the permission bits mode, where the host keeps them; false with
// errno set.
bool set_file_mode(int fd, unsigned mode);

// Waits until what was written to fd is on the disk; false with errno set.
bool sync_file(int fd);

// Puts the file fresh in the place of target in one step, target replaced if it exists;
// false with errno set.
bool replace_file(const std::string& fresh, const std::string& target);

// Removes the file at path, if there is one.
void remove_file(const std::string& path);

// The output fd, just opened, is one that stop_waiting_for_readers gives up on when it is no
// file (a FIFO, a device).
void note_output_stream(int fd);

// Whether the open file fd is a regular file: one whose bytes can be written over and cut.
bool is_regular_file(int fd);

// Writes all of bytes to fd at offset, leaving its file position alone where the host can;
// false with errno set.
bool write_at(int fd, std::string_view bytes, uint64_t offset);

// Cuts the regular file fd to size bytes; false with errno set.
bool cut_file(int fd, uint64_t size);

// The running program's own file, or empty when the host cannot tell.
std::string running_program_file();

// Whether name says which folder it is in (not a bare file name): it has a folder separator
// of the host's, or (Windows) a drive.
bool has_folder_part(const std::string& name);

}  // namespace pc
