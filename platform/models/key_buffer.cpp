/*
 * Queues whole keys and hands them out one code at a time, finishing the current key before taking
 * the next.
 */
#include "platform/models/key_buffer.h"

namespace pc {

bool KeyBuffer::push(const Key& key)
{
    // A key without codes is refused, since take_code returns codes[0] of the key it dequeues.
    if (key.count == 0 || keys_.size() >= kCapacity) return false;
    keys_.push_back(key);
    return true;
}

uint8_t KeyBuffer::take_code()
{
    if (pending_ >= current_.count) {
        if (keys_.empty()) return 0;
        current_ = keys_.front();
        keys_.pop_front();
        pending_ = 0;
    }
    return current_.codes[pending_++];
}

void KeyBuffer::clear()
{
    keys_.clear();
    current_ = Key{};
    pending_ = 0;
}

}  // namespace pc
