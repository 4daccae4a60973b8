// An output written as the run goes, in whole pieces (a trace's lines, a GIF's frames): in
// a regular file a piece is there whole or not at all, so that a write that fails (the disk
// full) leaves the file as it was after its last whole piece. A FIFO or a device takes the
// pieces as they come, and keeps what it took.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class StreamedFile {
public:
    StreamedFile() = default;
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;
    ~StreamedFile() { close(); }

    // Creates or truncates path by the rule of every output (open_output_file); false with
    // the reason.
    bool open(const std::string& path, std::string& error);
    bool is_open() const { return fd_ >= 0; }
    // Whether what is written can be written over and cut: a regular file.
    bool regular() const { return regular_; }

    // Appends piece; false with errno set, the file cut back to what it was before.
    bool append(std::string_view piece) { return write_from(piece, size_); }
    // The same, the first `over` bytes of piece written over the file's last ones (a GIF's
    // trailer, which the next frame takes the place of).
    bool append_over(std::string_view piece, std::size_t over);
    // Writes piece at offset at, at most the file's size: over the bytes there (a header a
    // muxer goes back to when the file ends), and what goes past the end appended. What is
    // appended is written first, so that the file holds its old bytes until the new end is
    // there whole. Only a regular file's bytes can be written over: a FIFO or a device takes
    // each piece as it comes, wherever it was meant to go.
    bool write_from(std::string_view piece, uint64_t at);
    // The bytes written whole.
    uint64_t size() const { return size_; }

    // False with errno set where the system says at the close that the bytes did not all go.
    bool close();

private:
    int fd_ = -1;
    bool regular_ = false;
    uint64_t size_ = 0;  // the bytes written whole
};

}  // namespace pc
