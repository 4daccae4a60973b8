// The text screen's 8x16 glyphs, in code page 437 order: 16 bytes a glyph, the top row
// first, the leftmost pixel in bit 7.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

extern const std::array<uint8_t, 256 * kGlyphHeight> kCp437Font;

inline const uint8_t* glyph(uint8_t code) { return kCp437Font.data() + code * kGlyphHeight; }

}  // namespace pc
