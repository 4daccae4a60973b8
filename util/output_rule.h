// The one rule of every file the program writes, whether it puts a whole new file in the
// old one's place (ReplacedFile) or writes a stream into it (open_output_file): a regular
// file, or nothing yet, is written; a link is followed to what it leads to (a dangling one
// to the missing file it names, which is made); a FIFO, a terminal or another character
// device, and a process's open file (/dev/stdout, /dev/fd/N), take what is written as they
// are, and are never replaced; anything else (a folder, a socket, a disk, a link that loops)
// is left as it is, and the reason says what it is. A file that is not a regular one never
// becomes one.
#pragma once

#include <string>

namespace pc {

enum class OutputWay {
    file,      // a regular file or nothing yet: written, or replaced whole
    in_place,  // a FIFO, a character device, a process's open file: written into as it is
    refused,   // anything else, or a stream's place where only a file may be: left as it is
};

struct OutputPlace {
    OutputWay way = OutputWay::refused;
    std::string target;   // what path leads to, its links followed
    std::string refusal;  // when refused: what the target is ("x is a folder, not a file")
};

// What path leads to once its symbolic links are followed, link by link (a relative target
// from its link's folder); path itself when it is no link. A dangling link gives the
// missing file it points at.
std::string link_target(const std::string& path);

// Where writing path leads. A file that the program keeps for itself (the settings, the
// window's place, a screenshot) is only ever a regular file: streams_allowed false refuses
// the stream's places too.
OutputPlace output_place(const std::string& path, bool streams_allowed);

// Whether writing a and b would write one file, so that two outputs would mix their bytes:
// one file of the host's (the same device and inode) when both exist, else the same path
// once links are followed and the path is made whole and plain ("./F", "d/../F" and F are
// one). A character device (the null device, a terminal) takes what each writes, and is no
// file two outputs share.
bool same_output_file(const std::string& a, const std::string& b);

}  // namespace pc
