// A recorded run: what makes a run of the program happen again the same way (the clock's
// reading that seeded it, the adapter, the program's arguments, every key with the key poll
// it came before) and how play ended. Kept as a small, versioned text file that a person
// can read and edit; it is outside input, read strictly.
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

    std::optional<uint32_t> time;  // what time() answered; none when it was never called
    Adapter adapter = Adapter::vga;
    std::vector<std::string> arguments;  // the program's own, after its name
    std::string keys;                    // key-script items, "N:K ..."
    uint64_t end_poll = 0;               // the key poll at which play ended (0: before play)
    Ending ending = Ending::key;
    int signal = 0;  // for Ending::signal: which one

    bool operator==(const RecordedRun&) const = default;
};

inline constexpr int kRecordedRunVersion = 1;

// The file's text, comments included.
std::string write_recorded_run(const RecordedRun& run);

// Reads a file's text; on a mistake, returns nothing and says where in error ("line 3: ...").
std::optional<RecordedRun> read_recorded_run(std::string_view text, std::string& error);

// Reads the recorded run in the file at path: a regular file of at most 16 MiB, opened
// without waiting on a FIFO. On a mistake, returns nothing and says why in error, naming
// the file ("cannot read 'run.txt': ...", "run.txt, line 3: ...").
std::optional<RecordedRun> read_run_file(const std::string& path, std::string& error);

}  // namespace pc
