/*
 * Turns a RecordedRun into the text of a recording and back. write_recorded_run puts a block of
 * comments first, then the format line, then lines that each begin with a word saying what they
 * hold. read_recorded_run wants the format line before the others, takes those in any order, and
 * checks at the end what no single line can show: that the required ones came and that no key lies
 * after the end of play. Arguments, file names and the score pass through escapes that both
 * directions share, so a change to one side needs the same change to the other. read_run_file adds
 * the reading of the file and the path in messages.
 */
#include "pc/formats/run_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/formats/key_script.h"
#include "util/output_file.h"
#include "util/shown_text.h"
#include "util/whole_number.h"

namespace pc {
namespace {

constexpr std::string_view kMagic = "zapnik-run";
// The greatest signal number read_end accepts; it refuses 0 separately.
constexpr uint64_t kHighestSignal = 64;

// Each line of this text has to begin with #, because it is written before the format line and the
// reader skips just blank lines and comments there.
constexpr const char* kHeader =
    "# A recorded run of zapnik: \"zapnik --replay=FILE\" plays it again. The first line\n"
    "# names the format; then, one to a line (order free, # starts a comment):\n"
    "#   time SECONDS  what the clock read (seconds since 1970) when the bugs were seeded, or\n"
    "#                 at the start when they never were\n"
    "#   adapter NAME  the display adapter: vga, ega, ega-200, ega-mono or none\n"
    "#   argument TEXT one of the game's arguments, in order; \\xHH stands for a byte that is\n"
    "#                 not printable ASCII, a blank or a backslash\n"
    "#   keys N:K ...  keys as ZAPNIK_KEYS takes them: K is typed just before the N-th key\n"
    "#                 poll (N = 0: at the start)\n"
    "#   end N HOW     play ended at key poll N (0: before play), HOW being key (the program\n"
    "#                 ended by itself, a key ending play), window (the window was closed)\n"
    "#                 or signal S (stop signal number S); the replay ends there\n"
    "#   picture NAME CRC  a data file the run read (by the name the program gave) and the\n"
    "#                 CRC-32 of what the program reads of it, eight hexadecimal digits\n"
    "#   score TEXT    the last line the program printed, written as argument's TEXT but with\n"
    "#                 the blanks inside it kept; a replay that ends otherwise says so\n";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Blanks are escaped too: the reader trims lines and ends a picture's name at the first blank. "a
// b" becomes a\x20b, and a backslash becomes \x5C, so a backslash in the result can only begin an
// escape.
std::string escaped_argument(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // Taken as unsigned first: where char is signed, a byte such as 0xE9 would turn negative
        // and print as FFFFFFE9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            // Room for the backslash, the x, two digits and the closing NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
            out += hex;
        }
    }
    return out;
}

// As escaped_argument, with the blanks inside the text kept as they are.
std::string escaped_line(std::string_view text)
{
    // Blanks at either end must be escaped, as the reader would trim them: " a b " becomes \x20a
    // b\x20. A text of nothing but blanks has no inner ones and is escaped whole, and so is any
    // tab.
    const std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool inner_blank = text[i] == ' ' && first != std::string_view::npos && i > first && i < last;
        out += inner_blank ? std::string(" ") : escaped_argument(text.substr(i, 1));
    }
    return out;
}

// The digit's value, or -1 for any other character, which callers must test before they compute
// with it.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes escaped_argument and escaped_line alike, since characters without a backslash pass
// through unchanged. On failure out may hold the part decoded so far.
bool unescape_argument(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') return false;
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // An escape takes four characters, so one cut short by the end of the text is refused
        // before its digits are read.
        if (text.size() - i < 4 || text[i + 1] != 'x') return false;
        const int high = hex_digit(text[i + 2]), low = hex_digit(text[i + 3]);
        if (high < 0 || low < 0) return false;
        if (high == 0 && low == 0) return false;  // no argument of a program can hold a NUL
        out += static_cast<char>(high * 16 + low);
        // With the loop's own step this passes all four characters of the escape: \x41 gives one
        // A.
        i += 3;
    }
    return true;
}

// These words go into the file, so they must stay the ones read_end compares with.
const char* ending_name(RecordedRun::Ending ending)
{
    switch (ending) {
    case RecordedRun::Ending::key: return "key";
    case RecordedRun::Ending::window: return "window";
    case RecordedRun::Ending::signal: return "signal";
    }
    return "key";
}

// Takes "N HOW" with the blanks around it already trimmed. end_poll is set before HOW is checked,
// so run is not to be used after a false; read_recorded_run then drops it.
bool read_end(std::string_view value, RecordedRun& run)
{
    const std::size_t blank = value.find_first_of(" \t");
    if (blank == std::string_view::npos || !parse_whole_number(value.substr(0, blank), UINT64_MAX, run.end_poll))
        return false;
    std::string_view how = value.substr(blank);
    while (!how.empty() && is_blank(how.front())) how.remove_prefix(1);
    if (how == "key") return run.ending = RecordedRun::Ending::key, true;
    if (how == "window") return run.ending = RecordedRun::Ending::window, true;
    // Wants a blank after the word and at least one character more: "signal 9" is just long enough
    // at 8. The length is tested before how[6] is read.
    if (how.substr(0, 6) != "signal" || how.size() < 8 || !is_blank(how[6])) return false;
    how.remove_prefix(7);
    while (!how.empty() && is_blank(how.front())) how.remove_prefix(1);
    uint64_t sig = 0;
    if (!parse_whole_number(how, kHighestSignal, sig) || sig == 0) return false;
    run.ending = RecordedRun::Ending::signal;
    run.signal = static_cast<int>(sig);
    return true;
}

// "NAME CRC" of a picture line.
bool read_data_file(std::string_view value, RecordedRun::DataFile& file)
{
    // The first blank ends the name, which works because blanks within a name are written as
    // escapes.
    const std::size_t blank = value.find_first_of(" \t");
    if (blank == std::string_view::npos || !unescape_argument(value.substr(0, blank), file.name) || file.name.empty())
        return false;
    std::string_view digits = value.substr(blank);
    while (!digits.empty() && is_blank(digits.front())) digits.remove_prefix(1);
    // Exactly eight digits fill 32 bits, so the shifts below cannot lose any; leading zeros are
    // required, as in 0000001F for 31.
    if (digits.size() != 8) return false;
    file.crc32 = 0;
    for (const char c : digits) {
        if (hex_digit(c) < 0) return false;
        file.crc32 = file.crc32 << 4 | static_cast<uint32_t>(hex_digit(c));
    }
    return true;
}

// Far more than any run needs: a recording holds a few lines per key typed.
constexpr off_t kMaxRunFileBytes = 16 << 20;

bool read_whole_file(const std::string& path, std::string& text, std::string& error)
{
    const int fd = open_without_blocking(path.c_str(), O_RDONLY);
    if (fd < 0) return error = std::strerror(errno), false;
    struct stat st {};
    // Asks about the open descriptor rather than the path, so the answer concerns the very file
    // that is read below.
    bool ok = fstat(fd, &st) == 0;
    if (!ok) error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) ok = false, error = "not a regular file";
    else if (st.st_size > kMaxRunFileBytes) ok = false, error = "larger than a recorded run can be (16 MiB)";
    char chunk[65536];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal that interrupts the read is no failure; the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false, error = std::strerror(errno);
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        // Tested again while reading, since the file can grow after fstat gave its size.
        if (text.size() > static_cast<std::size_t>(kMaxRunFileBytes))
            ok = false, error = "larger than a recorded run can be (16 MiB)";
    }
    ::close(fd);
    return ok;
}

}  // namespace

// Puts the lines in a fixed order, although the reader does not ask for it after the format line.
// A missing time or last line gives no line at all.
std::string write_recorded_run(const RecordedRun& run)
{
    std::string text = kHeader;
    text += std::string(kMagic) + " " + std::to_string(kRecordedRunVersion) + "\n";
    if (run.time) text += "time " + std::to_string(*run.time) + "\n";
    text += std::string("adapter ") + adapter_name(run.adapter) + "\n";
    for (const std::string& argument : run.arguments) {
        const std::string value = escaped_argument(argument);
        // An empty argument is written as the bare word, which the reader turns back into an empty
        // argument; leaving it out would shift the arguments after it.
        text += value.empty() ? std::string("argument\n") : "argument " + value + "\n";
    }
    std::size_t pos = 0;
    // Splits at runs of blanks: keys of "0:a  5:b" give the lines "keys 0:a" and "keys 5:b", which
    // the reader joins again with one blank. Blanks at the end leave end equal to pos and write
    // nothing.
    while (pos < run.keys.size()) {  // one key to a line: easy to find, move or take out
        while (pos < run.keys.size() && is_blank(run.keys[pos])) ++pos;
        std::size_t end = run.keys.find_first_of(" \t", pos);
        if (end == std::string::npos) end = run.keys.size();
        if (end > pos) text += "keys " + run.keys.substr(pos, end - pos) + "\n";
        pos = end;
    }
    for (const RecordedRun::DataFile& file : run.data_files) {
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(file.crc32));
        text += "picture " + escaped_argument(file.name) + " " + crc + "\n";
    }
    if (run.last_line) text += "score " + escaped_line(*run.last_line) + "\n";
    text += "end " + std::to_string(run.end_poll) + " " + ending_name(run.ending);
    if (run.ending == RecordedRun::Ending::signal) text += " " + std::to_string(run.signal);
    text += "\n";
    return text;
}

std::optional<RecordedRun> read_recorded_run(std::string_view text, std::string& error)
{
    RecordedRun run;
    bool versioned = false, have_adapter = false, have_end = false;
    std::size_t line_number = 0;
    // The latest key poll a key is typed before, and its line: none may come after the end.
    uint64_t last_key_poll = 0;
    std::size_t last_key_line = 0;
    // Returns nullopt for the caller to pass on, with the current line's number before the reason.
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line_number) + ": " + why;
        return std::nullopt;
    };
    while (!text.empty()) {
        ++line_number;
        // A last line without a newline is accepted: find then gives npos, substr takes all that
        // is left, and the text is emptied to end the loop.
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // The carriage return goes first, as blanks before it would otherwise not be at the line's
        // end for the trimming that follows.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on Windows
        while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        // Skipped lines have been counted already, so the numbers in messages match those of the
        // file.
        if (line.empty() || line.front() == '#') continue;

        const std::size_t blank = line.find_first_of(" \t");
        const std::string_view word = line.substr(0, blank);
        // A word that stands alone has an empty value; what that means is left to each kind of
        // line.
        std::string_view value = blank == std::string_view::npos ? std::string_view() : line.substr(blank);
        while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);

        // Until the format line has been read, no other word is accepted, so a file of another
        // kind is refused at its first line that is neither blank nor a comment.
        if (!versioned) {
            uint64_t version = 0;
            if (word != kMagic || !parse_whole_number(value, UINT32_MAX, version))
                return fail("not a recorded run: the first line must be '" + std::string(kMagic) + " " +
                            std::to_string(kRecordedRunVersion) + "'");
            if (version < kOldestRecordedRunVersion || version > kRecordedRunVersion)
                return fail("this is a recorded run of version " + std::to_string(version) +
                            "; this zapnik reads versions " + std::to_string(kOldestRecordedRunVersion) + " to " +
                            std::to_string(kRecordedRunVersion));
            versioned = true;
            continue;
        }
        const std::string shown = "'" + shown_text(line) + "'";
        if (word == "time") {
            uint64_t seconds = 0;
            if (run.time) return fail("a second 'time' line");
            if (!parse_whole_number(value, UINT32_MAX, seconds))
                return fail(shown + ": the time must be a whole number of seconds from 0 to 4294967295");
            run.time = static_cast<uint32_t>(seconds);
        } else if (word == "adapter") {
            const auto adapter = adapter_from_name(value);
            if (have_adapter) return fail("a second 'adapter' line");
            if (!adapter) return fail(shown + ": the adapter must be vga, ega, ega-200, ega-mono or none");
            run.adapter = *adapter;
            have_adapter = true;
        } else if (word == "argument") {
            std::string argument;
            if (!unescape_argument(value, argument))
                return fail(shown + ": a backslash must begin \\xHH, two hexadecimal digits; no byte may be 0");
            run.arguments.push_back(std::move(argument));
        } else if (word == "keys") {
            std::string why;
            // Parsed here to find faults while the line's number is known and to learn its latest
            // poll; the run itself keeps the text.
            const auto script = KeyScript::parse(value, why);
            if (!script) return fail(why);
            // With >= the later of two lines with the same poll is remembered, and a key at poll 0
            // still records its line, although last_key_poll starts at 0.
            if (!value.empty() && script->last_call() >= last_key_poll) {
                last_key_poll = script->last_call();
                last_key_line = line_number;
            }
            // Joins the lines with one blank between them; an empty keys line adds nothing, not
            // even the blank.
            if (!run.keys.empty() && !value.empty()) run.keys += ' ';
            run.keys.append(value);
        } else if (word == "end") {
            if (have_end) return fail("a second 'end' line");
            if (!read_end(value, run))
                return fail(shown + " is not 'end N HOW' (N a key poll, HOW key, window or signal S)");
            have_end = true;
        } else if (word == "picture") {
            RecordedRun::DataFile file;
            if (!read_data_file(value, file))
                return fail(shown + " is not 'picture NAME CRC' (CRC eight hexadecimal digits)");
            run.data_files.push_back(std::move(file));
        } else if (word == "score") {
            // Hides the outer line from here on; shown was made from that one beforehand, so the
            // message still quotes the file.
            std::string line;
            if (run.last_line) return fail("a second 'score' line");
            if (!unescape_argument(value, line))
                return fail(shown + ": a backslash must begin \\xHH, two hexadecimal digits; no byte may be 0");
            run.last_line = std::move(line);
        } else {
            return fail(shown + ": a line must begin with time, adapter, argument, keys, picture, score or end");
        }
    }
    // The checks from here on wait for the whole text, since the lines may come in any order. Each
    // sets error and returns nullopt through the comma operator, without fail, because the current
    // line is not the one at fault.
    if (!versioned) return error = "empty: not a recorded run", std::nullopt;
    if (!have_adapter) return error = "no 'adapter' line", std::nullopt;
    if (!have_end) return error = "no 'end' line: a replay must know where play ends", std::nullopt;
    // A run whose play never started never read the clock: older versions wrote no time then.
    if (!run.time && run.end_poll > 0)
        return error = "no 'time' line: a replay must know the clock's reading that seeded the bugs", std::nullopt;
    // A key at the very poll where play ends is allowed: with an end at 40, a key at 40 passes and
    // one at 41 is refused, naming the line it stood on.
    if (last_key_poll > run.end_poll)
        return error = "line " + std::to_string(last_key_line) + ": a key at key poll " +
                       std::to_string(last_key_poll) + ", after the end of play at key poll " +
                       std::to_string(run.end_poll),
               std::nullopt;
    return run;
}

std::optional<RecordedRun> read_run_file(const std::string& path, std::string& error)
{
    std::string text;
    if (!read_whole_file(path, text, error)) {
        // error holds the bare reason from read_whole_file at this point and is wrapped in a
        // sentence with the path.
        error = "cannot read '" + shown_text(path) + "': " + error;
        return std::nullopt;
    }
    auto run = read_recorded_run(text, error);
    // The reasons begin in small letters or with "line N", so they read on after the path and a
    // comma.
    if (!run) error = shown_text(path) + ", " + error;
    return run;
}

std::string end_of_play_words(uint64_t end_poll, RecordedRun::Ending ending, int signal)
{
    // Poll 0 means that play had not begun. An end by key then gets no cause added, while a closed
    // window or a signal is still named: "before play, by signal 15", or "at key poll 42, by a
    // key".
    std::string words = end_poll == 0 ? "before play" : "at key poll " + std::to_string(end_poll);
    switch (ending) {
    case RecordedRun::Ending::key: return end_poll == 0 ? words : words + ", by a key";
    case RecordedRun::Ending::window: return words + ", by its window closed";
    case RecordedRun::Ending::signal: return words + ", by signal " + std::to_string(signal);
    }
    return words;
}

}  // namespace pc
