// The runtime's heap: blocks from the host's allocator, with the size of each live one
// known, so a picture put from a block never reads past it.
#pragma once

#include <cstddef>
#include <vector>

namespace pc {

class Heap {
public:
    // Null when the host cannot supply it; a block of 0 bytes is a block all the same.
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
