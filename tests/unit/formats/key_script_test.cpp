// Key scripts, "N:K ...": read back as written, each key delivered just before its key
// poll, malformed items refused.
#include "pc/formats/key_script.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/hardware/keyboard/key_buffer.h"
#include "tests/support/key_codes.h"

namespace {

using key_codes::drain;

TEST(KeyScript, ItemsAreReadBackAsWritten)
{
    std::string error;
    // The items are joined with the later poll first; delivery goes by the poll number and not by
    // the place in the text.
    auto script = pc::KeyScript::parse(pc::KeyScript::item(7, pc::Key::extended(72)) + " " +
                                           pc::KeyScript::item(0, pc::Key::character(32)),
                                       error);
    ASSERT_TRUE(script) << error;
    // An extended key is two codes, a 0 and then its own number, and both arrive at the same poll.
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
    // Items for one poll may stand apart and are delivered together in the order written: poll 5
    // gets 113 and then 1, 2, 3. Two blanks between items do no harm.
    auto script = pc::KeyScript::parse("5:113  0:32 0:0,72 5:1,2,3", error);
    ASSERT_TRUE(script) << error;
    pc::KeyBuffer keys;
    script->deliver(0, keys);
    EXPECT_EQ(drain(keys), (std::vector<int>{32, 0, 72}));
    // The polls in between deliver nothing, and the keys for poll 5 stay pending.
    for (uint64_t call = 1; call < 5; ++call) script->deliver(call, keys);
    EXPECT_FALSE(keys.has_code());
    EXPECT_TRUE(script->pending());
    script->deliver(5, keys);
    EXPECT_EQ(drain(keys), (std::vector<int>{113, 1, 2, 3}));
    EXPECT_FALSE(script->pending());
}

TEST(KeyScript, RefusesMalformedEntries)
{
    // Among these are a code above 255, a comma with no code after it, five codes where four is
    // the most, and a letter after a valid number.
    for (const char* bad : {"32", "a:32", "1:", "1:256", "1:-1", "1:1,", "1:1,2,3,4,5", "-1:3", "1:3x"}) {
        std::string error;
        EXPECT_FALSE(pc::KeyScript::parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// The refusal speaks the user's words, as the help does: key polls, not the calls behind them.
TEST(KeyScript, ARefusalSpeaksOfKeyPolls)
{
    std::string error;
    ASSERT_FALSE(pc::KeyScript::parse("abc", error));
    EXPECT_EQ(error, "'abc' is not N:K (key code K, typed before the N-th key poll)");
}

}  // namespace
