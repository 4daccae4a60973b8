#include "pc/hardware/keyboard/bios_hold.h"

namespace pc {

bool BiosHold::type(const Key& key, KeyBuffer& keys)
{
    if (key.count == 0) return false;  // gives no code: not a key that ends the hold
    if (held_) {
        held_ = false;
        return true;
    }
    return keys.push(key);
}

}  // namespace pc
