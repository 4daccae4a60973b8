// Scripted keys, "N:K N:K ...": key K goes into the buffer just before the N-th kbhit call
// (N = 0: when the program starts). K is a code 0-255, or codes joined by commas that one
// key gives in that order ("0,72" is cursor up).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hardware/keyboard/key_buffer.h"

namespace pc {

class KeyScript {
public:
    struct Entry {
        uint64_t at_call;
        Key key;
    };

    // Parses a script; on a mistake, returns nothing and says what and where in error.
    static std::optional<KeyScript> parse(std::string_view text, std::string& error);
    // One item of a script, "N:K" or "N:K,K...", as parse reads it.
    static std::string item(uint64_t call, const Key& key);

    // Pushes every key due at this kbhit call count (0 for start) into keys.
    void deliver(uint64_t call, KeyBuffer& keys);
    // The key poll of the script's last key (0 for an empty script).
    uint64_t last_call() const { return entries_.empty() ? 0 : entries_.back().at_call; }
    // Whether any key is still to come.
    bool pending() const { return next_ < entries_.size(); }

private:
    std::vector<Entry> entries_;  // sorted by at_call, script order kept within one call
    std::size_t next_ = 0;
};

}  // namespace pc
