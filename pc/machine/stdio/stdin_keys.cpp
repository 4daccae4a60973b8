#include "pc/machine/stdio/stdin_keys.h"

#include <algorithm>
#include <string_view>

#include "pc/hardware/cp437.h"

namespace pc {
namespace {

struct Sequence {
    std::string_view bytes;  // after ESC
    uint8_t scan_code;
};

// What common terminals send for the keys that give two codes on a PC.
constexpr Sequence kSequences[] = {
    {"[A", 72},    {"[B", 80},     {"[C", 77},     {"[D", 75},     {"[H", 71},     {"[F", 79},     {"OA", 72},
    {"OB", 80},    {"OC", 77},     {"OD", 75},     {"OH", 71},     {"OF", 79},     {"[1~", 71},    {"[2~", 82},
    {"[3~", 83},   {"[4~", 79},    {"[5~", 73},    {"[6~", 81},    {"[7~", 71},    {"[8~", 79},    {"OP", 59},
    {"OQ", 60},    {"OR", 61},     {"OS", 62},     {"[11~", 59},   {"[12~", 60},   {"[13~", 61},   {"[14~", 62},
    {"[15~", 63},  {"[17~", 64},   {"[18~", 65},   {"[19~", 66},   {"[20~", 67},   {"[21~", 68},   {"[23~", 133},
    {"[24~", 134}, {"[1;5D", 115}, {"[1;5C", 116}, {"[1;5H", 119}, {"[1;5F", 117}, {"[5;5~", 132}, {"[6;5~", 118},
};

// Length of the escape sequence that starts at text[0] (just after ESC): CSI or SS3 form.
std::size_t sequence_length(std::string_view text)
{
    if (text.empty()) return 0;
    if (text[0] == 'O') return text.size() >= 2 ? 2 : 0;
    if (text[0] != '[') return 0;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] >= 0x40 && text[i] <= 0x7E) return i + 1;
    return 0;
}

}  // namespace

bool decode_terminal_bytes(const std::string& bytes, std::string& rest, KeyBuffer& keys, bool utf8)
{
    std::string_view in(bytes);
    std::size_t i = 0;
    while (i < in.size() && keys.room() > 0) {
        const uint8_t c = static_cast<uint8_t>(in[i]);
        if (c == 0x1B) {
            const std::size_t n = sequence_length(in.substr(i + 1));
            if (n == 0) {
                keys.push(Key::character(27));
                ++i;
                continue;
            }
            const std::string_view seq = in.substr(i + 1, n);
            for (const auto& s : kSequences) {
                if (s.bytes == seq) {
                    keys.push(Key::extended(s.scan_code));
                    break;
                }
            }
            i += 1 + n;  // sequences with no PC key are dropped
            continue;
        }
        if (utf8 && c >= 0x80) {
            const Utf8Step step = utf8_step(in.substr(i));
            if (step.length == 0) {  // the start of a character whose rest has not come yet
                rest.assign(in.substr(i));
                return true;
            }
            if (step.valid) {
                if (const auto byte = unicode_to_cp437(step.code)) keys.push(Key::character(*byte));
            } else {
                keys.push(Key::character(c));  // not UTF-8: the byte as it came
            }
            i += step.length;
            continue;
        }
        keys.push(Key::character(c == 0x7F ? uint8_t{8} : c));  // the Backspace key sends DEL
        ++i;
    }
    rest.assign(in.substr(i));
    return false;
}

void StdinKeys::open(int fd, bool utf8)
{
    opened_ = true;
    utf8_ = utf8;
    ended_ = !host_.open(fd);
}

void StdinKeys::restore() { host_.restore(); }

void StdinKeys::decode(const std::string& bytes, KeyBuffer& keys, uint64_t now_ns)
{
    const bool waiting_before = incomplete_;
    incomplete_ = decode_terminal_bytes(bytes, rest_, keys, utf8_);
    if (incomplete_ && !waiting_before) incomplete_due_ns_ = now_ns + kIncompleteWaitNs;
}

void StdinKeys::pull(KeyBuffer& keys, uint64_t now_ns)
{
    if (!opened_) return;
    const bool terminal = host_.is_terminal();
    std::string pending;
    pending.swap(rest_);
    if (terminal) {
        if (!pending.empty()) decode(pending, keys, now_ns);
    } else {
        std::size_t used = 0;
        while (used < pending.size() && keys.push(Key::character(static_cast<uint8_t>(pending[used])))) ++used;
        rest_ = pending.substr(used);
    }
    // An incomplete character is the one kind of leftover that more input can complete.
    while (!ended_ && (rest_.empty() || incomplete_) && keys.room() > 0) {
        char chunk[256];
        // A redirected file is read no further ahead than the buffer has room for.
        const std::size_t want = terminal ? sizeof chunk : std::min(sizeof chunk, keys.room());
        const long n = host_.read_ready(chunk, want);
        if (n == 0) break;
        if (n < 0) {
            ended_ = true;
            break;
        }
        if (terminal) {
            std::string bytes;
            bytes.swap(rest_);
            bytes.append(chunk, static_cast<std::size_t>(n));
            decode(bytes, keys, now_ns);
        } else {
            for (long k = 0; k < n; ++k) keys.push(Key::character(static_cast<uint8_t>(chunk[k])));
        }
    }
    // The rest of a character that does not come in time, or cannot come, never will:
    // what came is given as bytes, as a terminal in another character set would give them.
    if (incomplete_ && (ended_ || now_ns >= incomplete_due_ns_)) {
        std::size_t used = 0;
        while (used < rest_.size() && keys.push(Key::character(static_cast<uint8_t>(rest_[used])))) ++used;
        rest_.erase(0, used);
        incomplete_ = false;
    }
}

uint64_t StdinKeys::wake_ns() const { return incomplete_ ? incomplete_due_ns_ : UINT64_MAX; }

WakeSource StdinKeys::wake_source(const KeyBuffer& keys) const
{
    if (!live() || (!rest_.empty() && !incomplete_) || keys.room() == 0) return kNoWakeSource;
    return host_.wake_source();
}

}  // namespace pc
