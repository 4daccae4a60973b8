// Code page 437, the PC's characters: both ways between its bytes and Unicode, and what a
// UTF-8 terminal is sent for the console's bytes.
#include "pc/hardware/cp437.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(Cp437, MapsBothWays)
{
    const std::pair<uint8_t, char32_t> pairs[] = {
        {0x41, U'A'},      {0xAE, U'\u00AB'}, {0xAF, U'\u00BB'}, {0x82, U'\u00E9'},
        {0xDB, U'\u2588'}, {0x01, U'\u263A'}, {0xE1, U'\u00DF'}, {0xFF, U'\u00A0'},
    };
    for (const auto& [byte, c] : pairs) {
        EXPECT_EQ(pc::cp437_to_unicode(byte), c) << int(byte);
        EXPECT_EQ(pc::unicode_to_cp437(c), byte) << int(byte);
    }
    EXPECT_FALSE(pc::unicode_to_cp437(U'\u20AC'));  // no euro sign
}

TEST(Console, AUtf8TerminalGetsWhatCodePage437Shows)
{
    EXPECT_EQ(pc::cp437_bytes_to_utf8("\a<\xAFok\xAE>\r\n\xDB"), "\a<\u00BBok\u00AB>\r\n\u2588");
}

}  // namespace
