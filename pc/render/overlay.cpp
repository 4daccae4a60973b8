/*
 * Holds the notice and the key list, and ends the one by the time the caller passes in, the other
 * by a key press.
 */
#include "pc/render/overlay.h"

namespace pc {

void Overlay::show_notice(const std::string& text, Clock::duration shown, Clock::time_point now)
{
    notice_.clear();
    for (const char c : text) notice_ += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    notice_until_ = now + shown;
}

bool Overlay::take_notice_down(Clock::time_point now)
{
    if (notice_.empty() || now < notice_until_) return false;
    notice_.clear();
    return true;
}

bool Overlay::takes_key(uint64_t key, bool repeat, bool modifier)
{
    // Any new press ends the claim on the earlier key's repeats.
    if (!repeat) held_down_ = 0;
    if ((keys_.empty() || modifier) && key != held_down_) return false;
    if (!repeat) {
        keys_.clear();
        held_down_ = key;
    }
    return true;
}

}  // namespace pc
