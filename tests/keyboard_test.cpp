/*
 * Checks three ways for keys to reach the key buffer: pushed directly, delivered by a script at a
 * numbered call, and decoded from terminal bytes. What comes out of the buffer, in order, shows
 * whether they went in right. A script must be parsed before it can deliver, and the decoder
 * leaves in rest the bytes the buffer had no room for.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/key_buffer.h"
#include "platform/key_script.h"
#include "platform/stdin_keys.h"

namespace {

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
    for (int i = 0; i < 20; ++i) keys.push(pc::Key::character(static_cast<uint8_t>('a' + i)));
    const auto codes = drain(keys);
    ASSERT_EQ(codes.size(), pc::KeyBuffer::kCapacity);
    // Twenty go in and the last code out is the fifteenth, 'o': the earliest keys are kept.
    EXPECT_EQ(codes.back(), 'a' + 14);
}

TEST(KeyScript, DeliversEachKeyJustBeforeItsCall)
{
    std::string error;
    // Entries are out of order on purpose; those for one call keep their written order, so call 5
    // gives 113 and then 1, 2, 3.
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
    // 256 is one more than a byte holds; the trailing comma and 3x show that a good start isn't
    // enough.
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
        // Even a lone Esc is a finished key once the read ends, so nothing may be held back.
        EXPECT_TRUE(rest.empty());
    }
}

TEST(TerminalKeys, AUtf8TerminalsCharactersBecomeTheirPcBytes)
{
    pc::KeyBuffer keys;
    std::string rest;
    pc::decode_terminal_bytes("\u00E9\u20AC\u00ABa", rest, keys, true);  // the euro sign has no PC byte
    EXPECT_EQ(drain(keys), (std::vector<int>{0x82, 0xAE, 'a'}));
    // In UTF-8 this byte would only begin a character; here it is a key at once.
    pc::decode_terminal_bytes("\xE9", rest, keys, false);  // another character set: bytes as they are
    EXPECT_EQ(drain(keys), (std::vector<int>{0xE9}));
}

TEST(TerminalKeys, BytesBeyondTheBufferWaitForRoom)
{
    pc::KeyBuffer keys;
    std::string rest;
    pc::decode_terminal_bytes(std::string(20, 'z'), rest, keys);
    // Each z is one code, so 15 fit and 5 wait in rest, where push would have dropped them.
    EXPECT_EQ(rest.size(), 20u - pc::KeyBuffer::kCapacity);
}

}  // namespace
