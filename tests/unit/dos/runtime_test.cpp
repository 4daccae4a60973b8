/*
 * Checks the DOS runtime calls against fixed results: number parsing, the random generator,
 * formatted output, the heap and file handles. The calls work on state that outlasts a test, such
 * as the console and heap of the shared machine. Each test therefore gives back what it took: it
 * removes its text sink, frees its blocks and closes its handles. The heap limit test depends on
 * this, since it asks for the whole heap in one block.
 */
#include "pc/dos/runtime.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine/machine.h"

namespace {

TEST(Atol, FollowsTheRuntimeRules)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // Parsing stops at the first character that does not fit and keeps what was read so far.
    // Values wrap to 32 bits: 99999999999 less 23 times 4294967296 is 1215752191.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"x5", 0},
        {"-", 0},
        {"-0", 0},
        {"7x", 7},
        {"+7", 7},
        {" \t\n\v\f\r42", 42},
        {"12", 12},
        {"-3", -3},
        {"65536", 65536},
        {"32768", 32768},
        {"+-1", 0},
        {"4294967296", 0},
        {"4294967297", 1},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},
        {"99999999999", 1215752191},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::atol(c.text), c.value) << '"' << c.text << '"';
}

TEST(Random, FollowsTheRuntimeGenerator)
{
    // Reference values of state * 22695477 + 1, bits 16-30, from state 1 and from state 0.
    dos::srand(1);
    // The first step from state 1 gives 22695478, and 22695478 / 65536 is 346 when rounded down.
    for (int expected : {346, 130, 10982, 1090, 11656}) EXPECT_EQ(dos::rand(), expected);
    dos::srand(0);
    // From state 0 the first step gives state 1, whose bits 16-30 are 0, so the sequence of seed 1
    // follows one place later.
    for (int expected : {0, 346, 130}) EXPECT_EQ(dos::rand(), expected);
    dos::srand(65535);
    for (int i = 0; i < 10000; ++i) {
        const int v = dos::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(Printf, SendsLineEndsAsCrLfAndCountsTheFormattedCharacters)
{
    std::string seen;
    auto& sinks = pc::machine().console.text_sinks;
    sinks.push_back([&](std::string_view bytes) { seen.append(bytes); });
    // The count is 10, taken before line ends are widened: the three added carriage returns make
    // 13 bytes at the sink.
    EXPECT_EQ(dos::printf("a\nb %d\n\n\a", -12), 10);
    // The sink refers to the local string, so it must be gone before the test returns.
    sinks.pop_back();
    EXPECT_EQ(seen, "a\r\nb -12\r\n\r\n\a");
}

TEST(Heap, KnowsTheSizeOfItsLiveBlocks)
{
    void* a = dos::malloc(100);
    void* b = dos::malloc(7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pc::machine().heap.block_size(a), 100u);
    EXPECT_EQ(pc::machine().heap.block_size(b), 7u);
    // Only the start address of a block is known to the heap; one byte further in gives 0, as a
    // freed block does.
    EXPECT_EQ(pc::machine().heap.block_size(static_cast<char*>(a) + 1), 0u);
    dos::free(a);
    EXPECT_EQ(pc::machine().heap.block_size(a), 0u);
    dos::free(b);
    dos::free(nullptr);
}

TEST(Files, OpenReadsExistingFilesOnlyAndLengthNeedsARegularFile)
{
    char path[] = "/tmp/zapnik-files-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "hello", 5), 5);
    ::close(fd);

    const int h = dos::open(path, dos::O_RDONLY | dos::O_BINARY);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos::filelength(h), 5);
    char buffer[8] = {};
    EXPECT_EQ(dos::read(h, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(dos::close(h), 0);
    ::unlink(path);

    EXPECT_EQ(dos::open(path, dos::O_RDONLY | dos::O_BINARY), -1);  // no creation
    // A directory can be opened for reading, so the refusal has to come from filelength.
    const int dir = dos::open("/tmp", dos::O_RDONLY);
    ASSERT_GE(dir, 0);
    EXPECT_EQ(dos::filelength(dir), -1);
    dos::close(dir);
}

TEST(Heap, GivesOutNoMoreThanThePcsMemory)
{
    void* most = dos::malloc(pc::kHeapBytes);
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(dos::malloc(1), nullptr);
    dos::free(most);
    void* half = dos::malloc(pc::kHeapBytes / 2);
    // With one half still live, one byte more than the other half must fail, while exactly the
    // other half succeeds.
    EXPECT_EQ(dos::malloc(pc::kHeapBytes / 2 + 1), nullptr);
    void* other_half = dos::malloc(pc::kHeapBytes / 2);
    EXPECT_NE(other_half, nullptr);
    dos::free(half);
    dos::free(other_half);
    // The largest possible size would wrap round if it were simply added to the bytes in use.
    EXPECT_EQ(dos::malloc(SIZE_MAX), nullptr);
}

}  // namespace
