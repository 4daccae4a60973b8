// A recorded run: what makes a run of the program happen again the same way (the clock's
// reading that seeded it, the adapter, the program's arguments, every key with the key poll
// it came before), how play ended, and what a replay checks itself against (the data files
// the run read, and the last line it printed). Kept as a small, versioned text file that a
// person can read and edit; it is outside input, read strictly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hardware/video/adapter.h"

namespace pc {

struct RecordedRun {
    enum class Ending { key, window, signal };

    // What time() answered (when it was never called, what the clock read at the start);
    // none only in a file of an older version whose play never started.
    std::optional<uint32_t> time;
    Adapter adapter = Adapter::vga;
    std::vector<std::string> arguments;  // the program's own, after its name
    std::string keys;                    // key-script items, "N:K ..."
    uint64_t end_poll = 0;               // the key poll at which play ended (0: before play)
    Ending ending = Ending::key;
    int signal = 0;  // for Ending::signal: which one

    // A data file the run read, by the name the program gave, with the CRC-32 of what the
    // program reads of it (its header and the picture the header describes).
    struct DataFile {
        std::string name;
        uint32_t crc32 = 0;
        bool operator==(const DataFile&) const = default;
    };
    std::vector<DataFile> data_files;
    // The last line the program printed (its score); none in a file of version 1.
    std::optional<std::string> last_line;

    bool operator==(const RecordedRun&) const = default;
};

// Where and how play ended, in words: "at key poll 700, by a key", "before play, by signal 2".
std::string end_of_play_words(uint64_t end_poll, RecordedRun::Ending ending, int signal);

inline constexpr int kRecordedRunVersion = 2;
// Version 1 is version 2 without the data files and the last line; it is read as ever.
inline constexpr int kOldestRecordedRunVersion = 1;

// The file's text, comments included.
std::string write_recorded_run(const RecordedRun& run);

// Reads a file's text; on a mistake, returns nothing and says where in error ("line 3: ...").
std::optional<RecordedRun> read_recorded_run(std::string_view text, std::string& error);

// Reads the recorded run in the file at path: a regular file of at most 16 MiB, opened
// without waiting on a FIFO. On a mistake, returns nothing and says why in error, naming
// the file ("cannot read 'run.txt': ...", "run.txt, line 3: ...").
std::optional<RecordedRun> read_run_file(const std::string& path, std::string& error);

}  // namespace pc
