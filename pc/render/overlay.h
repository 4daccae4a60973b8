// What a window shows over its picture and when it takes it down: a notice for a while, the
// keys (F1) until a key, and help that stays while the window does. The key that takes the
// keys down does nothing more, nor do its repeats while it is held. The window draws them
// (notice.h) and redraws when they change.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class Overlay {
public:
    using Clock = std::chrono::steady_clock;

    // Shown until now + shown, in ASCII, which code page 437 shares (other bytes show as '?').
    void show_notice(const std::string& text, Clock::duration shown, Clock::time_point now);
    // Takes the notice down when its time has come: true when it did.
    bool take_notice_down(Clock::time_point now);
    const std::string& notice() const { return notice_; }
    Clock::time_point notice_until() const { return notice_until_; }

    // Paragraphs of UTF-8 in a box, wrapped to the window's width, under the keys when both
    // show; a character that code page 437 lacks shows as '?'.
    void show_help(const std::vector<std::string>& paragraphs);
    const std::vector<std::string>& help() const { return help_; }

    void show_keys(std::vector<std::string> lines) { keys_ = std::move(lines); }
    void hide_keys() { keys_.clear(); }
    const std::vector<std::string>& keys() const { return keys_; }

    // A key went down (key: the window system's code for it; repeat: a repeat of
    // one held). True when it is the window's alone: it took the keys down (when not a
    // repeat), or is a repeat of the key that did.
    bool takes_key(uint64_t key, bool repeat, bool modifier);

private:
    std::string notice_;
    Clock::time_point notice_until_{};
    std::vector<std::string> keys_;
    std::vector<std::string> help_;
    uint64_t held_down_ = 0;  // the key that took the keys down, while it repeats
};

}  // namespace pc
