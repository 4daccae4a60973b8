/*
 * Keys queue whole; take_code moves the front one into current_ and hands out its codes by
 * pending_, so a key begun no longer counts towards kCapacity.
 */
#include "pc/hardware/keyboard/key_buffer.h"

namespace pc {

bool KeyBuffer::push(const Key& key)
{
    // Answers true, since false would tell the caller that the key found no room.
    if (typed_shut_out_) return true;
    return push_scripted(key);
}

bool KeyBuffer::push_scripted(const Key& key)
{
    if (key.count == 0 || keys_.size() >= kCapacity) return false;
    keys_.push_back(key);
    if (on_stored) on_stored(key);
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

void KeyBuffer::drop_current()
{
    current_ = Key{};
    pending_ = 0;
}

}  // namespace pc
