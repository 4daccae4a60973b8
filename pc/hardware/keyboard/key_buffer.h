// The BIOS keyboard buffer as the runtime's getch/kbhit see it. A key gives one code (its
// character) or several (0, then its scan code); getch hands them out one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>

namespace pc {

struct Key {
    std::array<uint8_t, 4> codes{};
    uint8_t count = 0;

    static Key character(uint8_t code) { return Key{{code, 0, 0, 0}, 1}; }
    static Key extended(uint8_t scan_code) { return Key{{0, scan_code, 0, 0}, 2}; }
    bool operator==(const Key&) const = default;
};

class KeyBuffer {
public:
    static constexpr std::size_t kCapacity = 15;  // the BIOS ring holds 15 keys

    // Stores a typed key; a full buffer drops it, as the BIOS does, and answers false.
    // While typed keys are shut out, the key is taken and thrown away.
    bool push(const Key& key);
    // Stores a key the machine types itself (a key script, a replay): never shut out.
    bool push_scripted(const Key& key);
    // A replay types every key of its run; keys typed meanwhile would change the run.
    void shut_out_typed(bool shut) { typed_shut_out_ = shut; }
    // Told of every key stored, typed or scripted: a recording of the run listens here.
    std::function<void(const Key&)> on_stored;
    // A code waits: the rest of a key already begun, or a stored key.
    bool has_code() const { return pending_ < current_.count || !keys_.empty(); }
    // Takes the next code; 0 when none waits (callers test has_code first).
    uint8_t take_code();
    std::size_t room() const { return kCapacity - keys_.size(); }
    void clear();
    // Forgets what remains of the key begun (the scan code after its 0); stored keys stay.
    void drop_current();

private:
    std::deque<Key> keys_;
    Key current_{};
    uint8_t pending_ = 0;
    bool typed_shut_out_ = false;
};

}  // namespace pc
