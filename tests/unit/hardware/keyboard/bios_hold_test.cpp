// The BIOS hold of the Pause key: the key that ends it is thrown away, and a full buffer
// still ends it.
#include "pc/hardware/keyboard/bios_hold.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pc::Key;

TEST(BiosHold, TheKeyThatEndsTheHoldIsThrownAway)
{
    pc::BiosHold hold;
    pc::KeyBuffer keys;
    EXPECT_TRUE(hold.type(Key::character('a'), keys));
    hold.pause();
    EXPECT_TRUE(hold.held());
    hold.pause();  // Pause again gives no code: still held
    EXPECT_FALSE(hold.type(Key{}, keys)) << "a key without codes";
    EXPECT_TRUE(hold.held());
    hold.type(Key::extended(72), keys);
    EXPECT_FALSE(hold.held());
    hold.type(Key::character('b'), keys);

    std::vector<int> codes;
    while (keys.has_code()) codes.push_back(keys.take_code());
    EXPECT_EQ(codes, (std::vector<int>{'a', 'b'}));

    // A full buffer still ends a hold, and drops keys as it does without one.
    for (std::size_t i = 0; i < pc::KeyBuffer::kCapacity; ++i) EXPECT_TRUE(hold.type(Key::character('x'), keys));
    EXPECT_FALSE(hold.type(Key::character('y'), keys));
    hold.pause();
    hold.type(Key::character('z'), keys);
    EXPECT_FALSE(hold.held());
}

}  // namespace
