#include "pc/capture/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "pc/machine/machine.h"
#include "util/output_file.h"
#include "util/shown_text.h"
#include "pc/formats/run_file.h"

namespace pc {
namespace {

// Far more than any run needs: a recording holds a few lines per key typed.
constexpr off_t kMaxReplayBytes = 16 << 20;

bool given_as_option(const CommandLine& command, const char* variable)
{
    for (const auto& [info, value] : command.options)
        if (std::strcmp(info->variable, variable) == 0) return true;
    return false;
}

void refuse(CommandLine& command, std::string why)
{
    command.action = CommandLine::Action::refuse;
    command.error = std::move(why);
}

bool read_whole_file(const std::string& path, std::string& text, std::string& error)
{
    const int fd = open_without_blocking(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return error = std::strerror(errno), false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok) error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) ok = false, error = "not a regular file";
    else if (st.st_size > kMaxReplayBytes) ok = false, error = "larger than a recorded run can be (16 MiB)";
    char chunk[65536];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false, error = std::strerror(errno);
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        if (text.size() > static_cast<std::size_t>(kMaxReplayBytes))
            ok = false, error = "larger than a recorded run can be (16 MiB)";
    }
    ::close(fd);
    return ok;
}

}  // namespace

void load_replay(CommandLine& command, const Lookup& environment)
{
    Settings& s = command.settings;
    if (command.action != CommandLine::Action::run || s.replay_path.empty()) return;
    const char* name = given_as_option(command, "ZAPNIK_REPLAY") ? "--replay" : "ZAPNIK_REPLAY";

    for (const char* option : {"adapter", "time", "keys"}) {
        for (const auto& [info, value] : command.options)
            if (std::strcmp(info->option, option) == 0)
                return refuse(command, std::string("--") + option + " cannot be given with " + name +
                                           ": the recorded run sets the " + option);
    }
    if (command.program_args.size() > 1)
        return refuse(command, std::string("the game's arguments cannot be given with ") + name +
                                   ": the recorded run sets them");

    const std::string shown_path = shown_text(s.replay_path);
    std::string text, error;
    if (!read_whole_file(s.replay_path, text, error))
        return refuse(command, std::string(name) + ": cannot read '" + shown_path + "': " + error);
    const auto run = read_recorded_run(text, error);
    if (!run) return refuse(command, std::string(name) + ": " + shown_path + ", " + error);

    if (run->time) s.fixed_time = run->time;
    s.adapter = run->adapter;
    s.key_script = run->keys;
    s.replay = run;
    command.program_args.resize(1);
    command.program_args.insert(command.program_args.end(), run->arguments.begin(), run->arguments.end());
    // Rendering a run (to a GIF, a WAV, a trace) needs no window nor sound device, and the
    // virtual clock never waits: the run goes as fast as the machine can go.
    if (s.virtual_clock && !given_as_option(command, "ZAPNIK_DISPLAY") && !environment("ZAPNIK_DISPLAY"))
        s.display = DisplayKind::headless;
}

void follow_replay(Machine& m, uint64_t call)
{
    if (!m.settings.replay) return;
    const bool over = call >= m.settings.replay->end_poll;
    m.keys.shut_out_typed(!over);
    if (over && !m.keys.has_code()) m.quit_requested = true;
}

}  // namespace pc
