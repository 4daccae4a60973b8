// The DOS runtime's calls over the machine and the host's files.
#include "pc/dos/runtime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "pc/capture/replay.h"
#include "pc/dos/console.h"
#include "pc/machine/host_files.h"
#include "pc/machine/machine.h"
#include "pc/machine/stop.h"
#include "pc/machine/waits.h"

namespace dos {
namespace {

pc::Machine& m() { return pc::machine(); }

}  // namespace

int _fmode = O_TEXT;

int open(const char* path, int access)
{
    // O_RDWR is tested before O_WRONLY, and with neither bit set the file opens for reading. The
    // O_TEXT and O_BINARY bits are not looked at, so 0x8001 gives a plain read.
    pc::FileAccess mode = pc::FileAccess::read;
    if (access & O_RDWR) mode = pc::FileAccess::read_write;
    else if (access & O_WRONLY) mode = pc::FileAccess::write;
    return pc::open_existing_file(path, mode);
}

long filelength(int handle)
{
    struct stat st {};
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long>(st.st_size);
}

long read(int handle, void* buffer, std::size_t count)
{
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    // One host read may return fewer bytes than asked for, so the loop goes on until count is met
    // or the file ends. An error after some bytes still returns -1, with those bytes already in
    // the buffer.
    while (done < count) {
        const ssize_t n = ::read(handle, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

int close(int handle) { return ::close(handle) == 0 ? 0 : -1; }

void* malloc(std::size_t bytes) { return m().heap.allocate(bytes); }

void free(void* block) { m().heap.release(block); }

int printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // Measuring the text uses up args, so the second pass needs a copy taken before it.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return n;
    }
    // The extra byte takes vsnprintf's terminating null and is cut off again below.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(static_cast<std::size_t>(n));

    std::string out;  // standard output is a text stream: LF goes out as CR LF
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    pc::write_console(m(), out);
    // The count leaves out the added CRs: "a\n" sends three characters to the console and returns
    // 2.
    return n;
}

int32_t atol(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Unsigned, so that overflow wraps: "4294967295" comes out as -1, and "-2147483648" negates
    // without signed overflow.
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

int rand()
{
    pc::Machine& mach = m();
    mach.rand_state = mach.rand_state * 22695477u + 1u;
    // The state keeps all 32 bits and only bits 16 to 30 come out: from state 1 the next state is
    // 22695478, which gives 346.
    const int value = static_cast<int>((mach.rand_state >> 16) & 0x7FFF);
    mach.trace.line("rand = %d", value);
    return value;
}

void srand(uint16_t seed)
{
    m().rand_state = seed;
    m().trace.line("srand %u", static_cast<unsigned>(seed));
}

int32_t time(int32_t* when)
{
    const auto& fixed = m().settings.fixed_time;
    const int32_t now = static_cast<int32_t>(fixed ? *fixed : static_cast<uint32_t>(std::time(nullptr)));
    // Only the first reading is kept; later calls leave it as it is.
    if (!m().time_read) m().time_read = static_cast<uint32_t>(now);
    if (when != nullptr) *when = now;
    m().trace.line("time = %d", static_cast<int>(now));
    return now;
}

void exit(int status) { pc::exit_program(m(), status); }

int getch()
{
    const int code = pc::wait_for_code(m());
    m().trace.line("getch = %d", code);
    return code;
}

int kbhit()
{
    pc::Machine& mach = m();
    pc::pace_frame(mach);
    // Polls count from 1. Script and replay both run before the keyboard is asked, so a key they
    // put there for this poll shows in its own answer.
    const uint64_t call = mach.kbhit_calls + 1;
    mach.script.deliver(call, mach.keys);  // counted after: a recording files them under this poll
    mach.kbhit_calls = call;
    pc::follow_replay(mach, call);
    mach.key_at_last_poll = mach.keys.has_code();
    // A requested quit also answers as a waiting code, so a loop that polls until a key comes
    // ends; key_at_last_poll still holds the keyboard's own answer.
    const int waiting = (mach.key_at_last_poll || mach.quit_requested) ? 1 : 0;
    mach.trace.line("kbhit = %d", waiting);
    return waiting;
}

void sound(uint16_t hz)
{
    m().trace.line("sound %u", static_cast<unsigned>(hz));
    m().speaker.sound(hz, m().timeline_ns());
}

void nosound()
{
    m().trace.line("nosound");
    m().speaker.nosound(m().timeline_ns());
}

void delay(uint16_t ms)
{
    m().trace.line("delay %u", static_cast<unsigned>(ms));
    pc::wait_ms(m(), ms);
}

}  // namespace dos
