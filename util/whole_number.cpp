/*
 * Parses with from_chars, which skips no blanks and takes no sign for an unsigned type.
 */
#include "util/whole_number.h"

#include <charconv>

namespace pc {

bool parse_whole_number(std::string_view text, uint64_t max, uint64_t& out)
{
    if (text.empty()) return false;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow shows in ec; out stays untouched.
    if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
    out = value;
    return true;
}

}  // namespace pc
