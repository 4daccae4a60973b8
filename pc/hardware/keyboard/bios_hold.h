// The BIOS's hold state. Pause (or Ctrl+Num Lock) holds the running program inside the
// keyboard interrupt until the next key that would go into the buffer, and that key is
// thrown away: the program never sees it. Pause itself gives no code.
#pragma once

#include "pc/hardware/keyboard/key_buffer.h"

namespace pc {

class BiosHold {
public:
    // Pause went down: the program is held from its next call into the machine on.
    void pause() { held_ = true; }
    // A key that gives codes: while held, it ends the hold and is thrown away; otherwise it
    // goes into keys (false when the buffer is full, as KeyBuffer::push).
    bool type(const Key& key, KeyBuffer& keys);
    // Ends the hold without a key: the machine is being stopped.
    void end() { held_ = false; }
    bool held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace pc
