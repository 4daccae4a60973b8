/*
 * Hands out malloc blocks and lists the live ones, so that allocate can total them against the
 * limit and block_size can look them up.
 */
#include "pc/machine/heap.h"

#include <algorithm>
#include <cstdlib>

namespace pc {

void* Heap::allocate(std::size_t bytes)
{
    std::size_t in_use = 0;
    for (const Block& b : live_) in_use += b.size;
    // Testing bytes first keeps the subtraction from wrapping.
    if (bytes > kHeapBytes || in_use > kHeapBytes - bytes) return nullptr;
    // malloc(0) may return null, which would look like failure.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) live_.push_back({block, bytes});
    return block;
}

void Heap::release(void* block)
{
    if (block == nullptr) return;
    const auto it = std::find_if(live_.begin(), live_.end(), [block](const Block& b) { return b.start == block; });
    if (it != live_.end()) live_.erase(it);
    std::free(block);
}

std::size_t Heap::block_size(const void* block) const
{
    for (const Block& b : live_)
        if (b.start == block) return b.size;
    return 0;
}

}  // namespace pc
