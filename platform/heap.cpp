/*
 * Wraps malloc and free with a list of live blocks, searched from the start, so that block_size
 * can answer for a pointer.
 */
#include "platform/heap.h"

#include <algorithm>
#include <cstdlib>

namespace pc {

void* Heap::allocate(std::size_t bytes)
{
    // malloc(0) may return null, which would look like a failure; the recorded size stays 0.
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
