// A file written whole and only then put in the place of the one it replaces: it is written
// under a name of its own beside the target (made with O_EXCL, so two writers never share
// one) and renamed over the target when complete. A run that dies meanwhile, or two writers
// at once, never leave part of a file under the target's name.
#pragma once

#include <string>

namespace pc {

// What path leads to once its symbolic links are followed, link by link (a relative target
// from its link's folder); path itself when it is no link. A dangling link gives the
// missing file it points at.
std::string link_target(const std::string& path);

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
    // umask for a new one). False with the reason.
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

}  // namespace pc
