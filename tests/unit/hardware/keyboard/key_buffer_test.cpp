// The BIOS key buffer: extended keys as two codes, a full buffer dropping keys, typed keys
// shut out while scripted ones go on.
#include "pc/hardware/keyboard/key_buffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/key_codes.h"

namespace {

using key_codes::drain;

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
    EXPECT_EQ(codes.back(), 'a' + 14);
}

TEST(KeyBuffer, ShutOutTypedKeysAreLostWhileScriptedOnesAreStoredAndHeard)
{
    pc::KeyBuffer keys;
    std::vector<int> heard;
    keys.on_stored = [&](const pc::Key& key) { heard.push_back(key.codes[0]); };
    keys.shut_out_typed(true);
    EXPECT_TRUE(keys.push(pc::Key::character('x')));  // taken, so a source does not offer it again
    keys.push_scripted(pc::Key::character('s'));
    keys.shut_out_typed(false);
    keys.push(pc::Key::character('t'));
    for (int i = 0; i < 20; ++i) keys.push(pc::Key::character('f'));  // the full buffer drops some
    EXPECT_EQ(heard.size(), pc::KeyBuffer::kCapacity);
    EXPECT_EQ(drain(keys), heard);
    EXPECT_EQ(heard[0], 's');
    EXPECT_EQ(heard[1], 't');
}

}  // namespace
