/*
 * Follows keys from their sources to the program: script entries and terminal bytes become pc::Key
 * values, enter a KeyBuffer, and leave it one code at a time. The tests of the buffer and the
 * script come first, then those of the terminal decoder. Bytes the decoder cannot yet use stay in
 * a string that the caller hands to the next call. StdinKeys is run on a pseudo-terminal, with the
 * time passed in as a number, so its time limit is checked without waiting.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstring>

#include <vector>

#include "pc/formats/key_script.h"
#include "pc/hardware/keyboard/key_buffer.h"
#include "pc/machine/stdio/stdin_keys.h"

namespace {

// Empties the buffer, so a second drain shows only what arrived since the first. An extended key
// adds two entries, 0 and its scan code.
std::vector<int> drain(pc::KeyBuffer& keys)
{
    std::vector<int> codes;
    while (keys.has_code()) codes.push_back(keys.take_code());
    return codes;
}

TEST(KeyBuffer, ExtendedKeysGiveZeroThenTheirScanCode)
{
    pc::KeyBuffer keys;
    keys.push(pc::Key::extended(72));
    keys.push(pc::Key::character('q'));
    EXPECT_EQ(keys.take_code(), 0);
    EXPECT_TRUE(keys.has_code());  // the second code still waits, as kbhit sees it
    EXPECT_EQ(keys.take_code(), 72);
    EXPECT_EQ(keys.take_code(), 'q');
    EXPECT_FALSE(keys.has_code());
}

TEST(KeyBuffer, AFullBufferDropsFurtherKeys)
{
    pc::KeyBuffer keys;
    // The keys 'a' to 't' are offered and 15 fit. The newest are dropped, not the oldest, so the
    // last one kept is 'a' + 14 = 'o'.
    for (int i = 0; i < 20; ++i) keys.push(pc::Key::character(static_cast<uint8_t>('a' + i)));
    const auto codes = drain(keys);
    ASSERT_EQ(codes.size(), pc::KeyBuffer::kCapacity);
    EXPECT_EQ(codes.back(), 'a' + 14);
}

TEST(KeyBuffer, ShutOutTypedKeysAreLostWhileScriptedOnesAreStoredAndHeard)
{
    pc::KeyBuffer keys;
    std::vector<int> heard;
    // Called for keys that enter the buffer, so neither the shut-out 'x' nor the overflow is
    // recorded and the list must equal what drain() returns. The first code is enough here, as
    // these keys have one code each.
    keys.on_stored = [&](const pc::Key& key) { heard.push_back(key.codes[0]); };
    keys.shut_out_typed(true);
    EXPECT_TRUE(keys.push(pc::Key::character('x')));  // taken, so a source does not offer it again
    keys.push_scripted(pc::Key::character('s'));
    keys.shut_out_typed(false);
    keys.push(pc::Key::character('t'));
    // 's' and 't' already take two of the 15 places, so 13 of these 20 are stored and heard.
    for (int i = 0; i < 20; ++i) keys.push(pc::Key::character('f'));  // the full buffer drops some
    EXPECT_EQ(heard.size(), pc::KeyBuffer::kCapacity);
    EXPECT_EQ(drain(keys), heard);
    EXPECT_EQ(heard[0], 's');
    EXPECT_EQ(heard[1], 't');
}

TEST(KeyScript, ItemsAreReadBackAsWritten)
{
    std::string error;
    // The item for call 7 stands before the one for call 0, yet deliver(0) gives only 32: the call
    // number decides, not the place in the text.
    auto script = pc::KeyScript::parse(pc::KeyScript::item(7, pc::Key::extended(72)) + " " +
                                           pc::KeyScript::item(0, pc::Key::character(32)), error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(pc::KeyScript::item(7, pc::Key::extended(72)), "7:0,72");
    pc::KeyBuffer keys;
    script->deliver(0, keys);
    EXPECT_EQ(drain(keys), (std::vector<int>{32}));
    script->deliver(7, keys);
    EXPECT_EQ(drain(keys), (std::vector<int>{0, 72}));
}

TEST(KeyScript, DeliversEachKeyJustBeforeItsCall)
{
    std::string error;
    // Entries for one call keep their order in the text: call 0 gives 32 and then 0, 72; call 5
    // gives 113 and then 1, 2, 3. One entry may hold several codes, and extra spaces do no harm.
    auto script = pc::KeyScript::parse("5:113  0:32 0:0,72 5:1,2,3", error);
    ASSERT_TRUE(script) << error;
    pc::KeyBuffer keys;
    script->deliver(0, keys);
    EXPECT_EQ(drain(keys), (std::vector<int>{32, 0, 72}));
    for (uint64_t call = 1; call < 5; ++call) script->deliver(call, keys);
    EXPECT_FALSE(keys.has_code());
    EXPECT_TRUE(script->pending());
    script->deliver(5, keys);
    EXPECT_EQ(drain(keys), (std::vector<int>{113, 1, 2, 3}));
    EXPECT_FALSE(script->pending());
}

TEST(KeyScript, RefusesMalformedEntries)
{
    // Refused are a missing colon, a call number that is negative or not a number, an empty code
    // list, a code outside 0 to 255, a trailing comma, five codes in one entry, and letters behind
    // a code.
    for (const char* bad : {"32", "a:32", "1:", "1:256", "1:-1", "1:1,", "1:1,2,3,4,5", "-1:3", "1:3x"}) {
        std::string error;
        EXPECT_FALSE(pc::KeyScript::parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(TerminalKeys, EscapeSequencesBecomeTwoCodeKeys)
{
    struct Case {
        std::string bytes;
        std::vector<int> codes;
    };
    // Esc [ A is cursor up and gives 0, 72; Esc [ 3 ~ is Delete and gives 0, 83. The terminal's
    // DEL byte 0x7F becomes the PC's Backspace, 8.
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
        // Nothing may be held back: a lone Esc is given at once as 27, and the unknown sequence is
        // consumed whole, so none of its bytes appear as typed text.
        EXPECT_TRUE(rest.empty());
    }
}

TEST(TerminalKeys, AUtf8TerminalsCharactersBecomeTheirPcBytes)
{
    pc::KeyBuffer keys;
    std::string rest;
    pc::decode_terminal_bytes("\u00E9\u20AC\u00ABa", rest, keys, true);  // the euro sign has no PC byte
    EXPECT_EQ(drain(keys), (std::vector<int>{0x82, 0xAE, 'a'}));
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
    // A start that could still become a character is kept in rest when the input ends. Once a byte
    // rules that out, the bytes are given as codes, and decoding goes on with what follows.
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
    // Waits up to a second until the bytes can be read at the slave end, so the next pull() finds
    // them. No newline is typed, so this relies on open() having taken the terminal out of line
    // mode; in line mode poll() would not report the bytes.
    const auto type = [&](const char* bytes) {
        ASSERT_EQ(::write(master, bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
        pollfd p{slave, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 1000), 1);
    };
    constexpr uint64_t wait = pc::StdinKeys::kIncompleteWaitNs;

    type("\xC3");
    input.pull(keys, 1000);
    EXPECT_FALSE(keys.has_code());
    EXPECT_EQ(input.watch_fd(keys), slave) << "the rest is waited for on the terminal";
    EXPECT_EQ(input.wake_ns(), 1000 + wait);
    type("\xA9");  // the rest: e with acute accent, PC byte 0x82
    input.pull(keys, 2000);
    EXPECT_EQ(drain(keys), std::vector<int>{0x82});
    EXPECT_EQ(input.wake_ns(), UINT64_MAX);

    type("\xE1");  // Alt+a on a terminal that sets the top bit
    input.pull(keys, 5000);
    // No new byte arrives in these two pulls; only the time moves. One nanosecond before the limit
    // the byte is still held, and at the limit itself it is given.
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
    // Fifteen of the 20 bytes fit as keys and 5 stay in rest. Here a full buffer delays input,
    // whereas a plain push() would drop it.
    pc::decode_terminal_bytes(std::string(20, 'z'), rest, keys);
    EXPECT_EQ(rest.size(), 20u - pc::KeyBuffer::kCapacity);
}

}  // namespace
