/*
 * Holds the texts shown over the picture and decides when they go. No timer runs here: a notice
 * past its time stays until the caller asks with the current time.
 */
#include "pc/render/overlay.h"

#include <algorithm>

#include "pc/hardware/cp437.h"

namespace pc {

void Overlay::show_notice(const std::string& text, Clock::duration shown, Clock::time_point now)
{
    notice_.clear();
    for (const char c : text) notice_ += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    notice_until_ = now + shown;
}

void Overlay::show_help(const std::vector<std::string>& paragraphs)
{
    help_.clear();
    for (std::string_view text : paragraphs) {
        std::string shown;
        while (!text.empty()) {
            const Utf8Step step = utf8_step(text);
            const auto byte = step.valid && step.length > 0 ? unicode_to_cp437(step.code) : std::nullopt;
            // Control characters are no text on the screen.
            shown += byte && *byte >= 0x20 && *byte != 0x7F ? static_cast<char>(*byte) : '?';
            // At least one byte goes each round, or a step of length zero would loop forever.
            text.remove_prefix(std::max<std::size_t>(step.length, 1));
        }
        help_.push_back(std::move(shown));
    }
}

bool Overlay::take_notice_down(Clock::time_point now)
{
    if (notice_.empty() || now < notice_until_) return false;
    notice_.clear();
    return true;
}

bool Overlay::takes_key(uint64_t key, bool repeat, bool modifier)
{
    if (!repeat) held_down_ = 0;
    // A repeat while the keys show is taken but leaves them up, so a key already held when they
    // appeared does not close them.
    if ((keys_.empty() || modifier) && key != held_down_) return false;
    if (!repeat) {
        keys_.clear();
        held_down_ = key;
    }
    return true;
}

}  // namespace pc
