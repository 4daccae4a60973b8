// Keys from a terminal on standard input: escape sequences as the PC's two-code keys, UTF-8
// as code page 437 bytes, other bytes as themselves, a character cut in two waited for.
#include "pc/machine/stdio/stdin_keys.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "pc/hardware/keyboard/key_buffer.h"
#include "tests/support/key_codes.h"

namespace {

using key_codes::drain;

TEST(TerminalKeys, EscapeSequencesBecomeTwoCodeKeys)
{
    struct Case {
        std::string bytes;
        std::vector<int> codes;
    };
    // Function keys come in two forms: Esc O P is F1 and gives 0, 59, while Esc [ 15 ~ is F5 and
    // gives 0, 63. Esc [ 24 ~ is F12, whose code 134 lies outside the run that starts at 59.
    const Case cases[] = {
        {"a\r", {'a', 13}},
        {"\x1b[A\x1b[B\x1b[D\x1b[C", {0, 72, 0, 80, 0, 75, 0, 77}},
        {"\x1bOP\x1b[15~\x1b[24~", {0, 59, 0, 63, 0, 134}},
        {"\x1b[3~\x1b[5~\x1b[H", {0, 83, 0, 73, 0, 71}},
        {"\x7f", {8}},
        {"\x1b", {27}},
        {"\x1b[99~x", {'x'}},  // no PC key: dropped
        {"\x03", {3}},
    };
    for (const auto& c : cases) {
        pc::KeyBuffer keys;
        std::string rest;
        pc::decode_terminal_bytes(c.bytes, rest, keys);
        EXPECT_EQ(drain(keys), c.codes);
        EXPECT_TRUE(rest.empty());
    }
}

TEST(TerminalKeys, AUtf8TerminalsCharactersBecomeTheirPcBytes)
{
    pc::KeyBuffer keys;
    std::string rest;
    // Eight bytes go in, 2 + 3 + 2 + 1, and three codes come out. The euro sign's three bytes are
    // consumed without a code, so it does not reach the program as stray bytes.
    pc::decode_terminal_bytes("\u00E9\u20AC\u00ABa", rest, keys, true);  // the euro sign has no PC byte
    EXPECT_EQ(drain(keys), (std::vector<int>{0x82, 0xAE, 'a'}));
    // As UTF-8 this byte would open a three-byte character and be held in rest; with the flag
    // false it is a code at once.
    pc::decode_terminal_bytes("\xE9", rest, keys, false);  // another character set: bytes as they are
    EXPECT_EQ(drain(keys), (std::vector<int>{0xE9}));
}

TEST(TerminalKeys, BytesThatAreNotUtf8AreGivenAsThemselves)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> codes;
        std::string rest;  // the start of a character still to come
    };
    // 0xC3 needs a byte from 0x80 to 0xBF next; 'q' is 0x71, so the lead is given alone and 'q' is
    // read afresh. In the same way the Esc behind 0xE1 must still start an arrow key. After 0xE0
    // the second byte must be at least 0xA0, and after 0xED at most 0x9F, which rules out the last
    // two cases.
    const Case cases[] = {
        {"lone lead at the end waits", "a\xC3", {'a'}, "\xC3"},
        {"three-byte start waits", "\xE2\x82", {}, "\xE2\x82"},
        {"lead before a non-continuation", "\xC3q", {0xC3, 'q'}, ""},
        {"lead before Esc", "\xE1\x1b[A", {0xE1, 0, 72}, ""},
        {"stray continuation", "\xA9z", {0xA9, 'z'}, ""},
        {"never a lead", "\xC0\x80\xFF", {0xC0, 0x80, 0xFF}, ""},
        {"overlong three bytes", "\xE0\x80\xA0", {0xE0, 0x80, 0xA0}, ""},
        {"surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x80}, ""},
    };
    for (const auto& c : cases) {
        pc::KeyBuffer keys;
        std::string rest;
        const bool incomplete = pc::decode_terminal_bytes(c.bytes, rest, keys, true);
        EXPECT_EQ(drain(keys), c.codes) << c.name;
        EXPECT_EQ(rest, c.rest) << c.name;
        // The buffer has room in these cases, so bytes are left in rest only for an unfinished
        // character, and the result must say the same.
        EXPECT_EQ(incomplete, !c.rest.empty()) << c.name;
    }
}

TEST(TerminalKeys, AnIncompleteCharacterWaitsForItsRestThenIsGivenAsBytes)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pc::StdinKeys input;
    input.open(slave, true);
    pc::KeyBuffer keys;
    // The master end plays the person at the terminal, the slave end is what StdinKeys reads.
    const auto type = [&](const char* bytes) {
        ASSERT_EQ(::write(master, bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
        pollfd p{slave, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 1000), 1);
    };
    constexpr uint64_t wait = pc::StdinKeys::kIncompleteWaitNs;

    type("\xC3");
    input.pull(keys, 1000);
    EXPECT_FALSE(keys.has_code());
    EXPECT_EQ(input.wake_source(keys), slave) << "the rest is waited for on the terminal";
    // The rest may never come, so a caller has to wait for the terminal and for this time,
    // whichever is first. The limit counts from the pull that met the lone lead byte, here 1000.
    EXPECT_EQ(input.wake_ns(), 1000 + wait);
    type("\xA9");  // the rest: e with acute accent, PC byte 0x82
    input.pull(keys, 2000);
    EXPECT_EQ(drain(keys), std::vector<int>{0x82});
    // With the character complete no time limit is left, which UINT64_MAX stands for.
    EXPECT_EQ(input.wake_ns(), UINT64_MAX);

    type("\xE1");  // Alt+a on a terminal that sets the top bit
    input.pull(keys, 5000);
    input.pull(keys, 5000 + wait - 1);
    EXPECT_FALSE(keys.has_code());
    input.pull(keys, 5000 + wait);
    EXPECT_EQ(drain(keys), std::vector<int>{0xE1});

    input.restore();
    ::close(master);
    ::close(slave);
}

TEST(TerminalKeys, BytesBeyondTheBufferWaitForRoom)
{
    pc::KeyBuffer keys;
    std::string rest;
    pc::decode_terminal_bytes(std::string(20, 'z'), rest, keys);
    // The bytes left over are kept for a later call, when the program has taken keys out.
    EXPECT_EQ(rest.size(), 20u - pc::KeyBuffer::kCapacity);
}

}  // namespace
