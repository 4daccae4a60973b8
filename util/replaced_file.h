// A file written whole and only then put in the place of the one it replaces: it is written
// under a name of its own beside the target (made with O_EXCL, so two writers never share
// one) and renamed over the target when complete. A run that dies meanwhile, or two writers
// at once, never leave part of a file under the target's name.
#pragma once

#include <functional>
#include <string>

#include "util/output_rule.h"

namespace pc {

class ReplacedFile {
public:
    enum class Kind { missing, regular, other };  // what a path leads to now

    ReplacedFile() = default;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    ~ReplacedFile() { abandon(); }

    // What path leads to, its links followed: nothing yet, a regular file, or anything else
    // (a FIFO, a device, a folder, a link that loops).
    static Kind kind_of(const std::string& path);

    // Whether path can be replaced: it leads to a regular file or to nothing yet. Not a
    // FIFO or a device, and not a descriptor's file (/dev/stdout, /dev/fd/N, /proc/...):
    // what the descriptor has open is written in place, as a shell's ">>" means.
    static bool replaceable(const std::string& path);

    // Makes the new file beside path's target, with the old file's mode (0644 less the
    // umask for a new one). False with the reason; and, by the rule of every output, when
    // path leads to anything but a regular file or nothing yet, which is left as it is.
    bool open(const std::string& path, std::string& error);
    // Writes all of text; false with the reason.
    bool write(const std::string& text, std::string& error);
    // Flushes the new file to the disk and puts it in the target's place; false with the
    // reason, the target left as it was.
    bool commit(std::string& error);
    // Leaves the target as it was and removes the new file.
    void abandon();

    // The new file's own name, for writers that open files by name.
    const std::string& fresh_path() const { return fresh_; }

private:
    int fd_ = -1;
    std::string target_, fresh_;
};

// Writes a whole file at path by the rule of every output: where path leads to a regular
// file or nothing yet, write_to makes a new file beside it, which takes its place once
// complete; where it is a stream's place and streams_allowed, write_to writes into it as it
// is; anything else is left as it is. write_to(name, error) writes the file called name,
// false with the reason. False with the reason, which names no file that the caller did not
// give.
bool write_whole_file(const std::string& path, bool streams_allowed,
                      const std::function<bool(const std::string& name, std::string& error)>& write_to,
                      std::string& error);

}  // namespace pc
