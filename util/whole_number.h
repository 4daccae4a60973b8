// Whole numbers as the settings and the key scripts write them.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// Decimal digits only (no sign, no blanks, nothing after them) for a value of at most max.
bool parse_whole_number(std::string_view text, uint64_t max, uint64_t& out);

}  // namespace pc
