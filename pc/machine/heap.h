// The runtime's heap: blocks from the host's allocator, with the size of each live one
// known, so a picture put from a block never reads past it.
#pragma once

#include <cstddef>
#include <vector>

namespace pc {

// The PC's 640 KiB of memory: the heap never gives out more than that in all.
inline constexpr std::size_t kHeapBytes = 640 * 1024;

class Heap {
public:
    // Null when the host cannot supply it or the live blocks would come to more than
    // kHeapBytes; a block of 0 bytes is a block all the same.
    void* allocate(std::size_t bytes);
    // Null does nothing.
    void release(void* block);
    // Bytes of a live block, or 0 when block is not the start of one.
    std::size_t block_size(const void* block) const;

private:
    struct Block {
        const void* start;
        std::size_t size;
    };
    std::vector<Block> live_;  // the program holds a handful at most
};

}  // namespace pc
