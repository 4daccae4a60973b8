// The game's data files read onto the PC's heap.
#include "game/load_asset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "pc/dos/runtime.h"
#include "pc/machine/machine.h"

namespace {

// Loads a small picture from a file with a long tail and checks that both the heap block and its
// contents stop where the picture does.
TEST(LoadAsset, ReadsOnlyThePictureThatItsHeaderDescribes)
{
    char path[] = "/tmp/zapnik-asset-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // A 2 x 3 picture (16 bytes) followed by a megabyte of trailing bytes.
    std::vector<uint8_t> bytes(1 << 20, 0xEE);
    // Two words, low byte first: 1 and 2, each one less than the width and height.
    const uint8_t header[] = {1, 0, 2, 0};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    for (std::size_t i = 4; i < 16; ++i) bytes[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);

    void* buffer = zapnik::load_asset(path, "cannot open", "damaged");
    ::unlink(path);
    ASSERT_NE(buffer, nullptr);
    // The size must come from the header, not the file's 1048576 bytes.
    EXPECT_EQ(pc::machine().heap.block_size(buffer), 16u);
    const auto* got = static_cast<const uint8_t*>(buffer);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 16), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16));
    // The block belongs to the machine's heap, so it goes back through dos::free.
    dos::free(buffer);
}

}  // namespace
