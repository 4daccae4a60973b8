#include "pc/backends/sdl/window_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "util/host_path.h"
#include "util/output_file.h"
#include "util/replaced_file.h"
#include "util/whole_number.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

constexpr const char* kFirstLine = "zapnik-window 1";
// Far more than the file ever holds; a longer one is no state.
constexpr std::size_t kMaxBytes = 4096;
// Beyond any desktop, and small enough that sums of them stay ints.
constexpr int kLargest = 1 << 20;

// "-120" or "80" within +-kLargest.
bool parse_int(std::string_view text, int& out)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    uint64_t n = 0;
    if (!parse_whole_number(text, kLargest, n)) return false;
    out = negative ? -static_cast<int>(n) : static_cast<int>(n);
    return true;
}

// The line "name A B" (or "name A" when second is null); false when line is not that.
bool parse_line(std::string_view line, std::string_view name, int* first, int* second)
{
    if (line.substr(0, name.size()) != name || line.size() <= name.size() || line[name.size()] != ' ') return false;
    line.remove_prefix(name.size() + 1);
    if (second == nullptr) return parse_int(line, *first);
    const auto blank = line.find(' ');
    return blank != std::string_view::npos && parse_int(line.substr(0, blank), *first) &&
           parse_int(line.substr(blank + 1), *second);
}

}  // namespace

std::string window_state_path(const Lookup& environment)
{
    const auto state_home = environment("XDG_STATE_HOME");
    if (state_home && !state_home->empty() && state_home->front() == '/') return *state_home + "/zapnik/window";
    const auto home = environment("HOME");
    if (home && !home->empty()) return *home + "/.local/state/zapnik/window";
    return {};
}

std::string window_state_text(const WindowState& state)
{
    const Rect& r = state.window;
    return std::string(kFirstLine) + "\nposition " + std::to_string(r.x) + " " + std::to_string(r.y) + "\nsize " +
           std::to_string(r.w) + " " + std::to_string(r.h) + "\nfullscreen " + (state.fullscreen ? "on" : "off") + "\n";
}

std::optional<WindowState> parse_window_state(std::string_view text)
{
    std::string_view lines[4];
    for (std::string_view& line : lines) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        line = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    if (!text.empty() || lines[0] != kFirstLine) return std::nullopt;
    WindowState state;
    Rect& r = state.window;
    if (!parse_line(lines[1], "position", &r.x, &r.y) || !parse_line(lines[2], "size", &r.w, &r.h) || r.empty())
        return std::nullopt;
    if (lines[3] == "fullscreen on") state.fullscreen = true;
    else if (lines[3] != "fullscreen off") return std::nullopt;
    return state;
}

std::optional<WindowState> read_window_state(const std::string& path)
{
    if (path.empty()) return std::nullopt;
    const int fd = open_without_blocking(path.c_str(), O_RDONLY);  // never a FIFO's wait
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[1024];
    for (ssize_t n; text.size() <= kMaxBytes && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return parse_window_state(text);
}

bool write_window_state(const std::string& path, const WindowState& state, std::string& error)
{
    const fs::path target = host_path(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return error = "cannot make the folder " + utf8_path(target.parent_path()) + ": " + ec.message(), false;
    // Written whole under a name of its own and put in place, so that two runs ending at
    // once never write one file.
    ReplacedFile file;
    if (!file.open(path, error) || !file.write(window_state_text(state), error) || !file.commit(error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace pc
