// Build tool: turns a Linux console font (PSF 1 or 2, gzipped or not) with 8x16 glyphs into
// the C++ table of font.h. Glyphs are picked by the font's Unicode table, so the table comes
// out in code page 437 order whatever order the font keeps its glyphs in.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hardware/cp437.h"

namespace {

// gzread passes a file that is not gzipped through unchanged, so both kinds take this path. A file
// that cannot be opened gives no bytes, which main then rejects as not a console font.
std::vector<uint8_t> read_gzip(const char* path)
{
    std::vector<uint8_t> bytes;
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) return bytes;
    uint8_t chunk[16384];
    int n = 0;
    while ((n = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    gzclose(file);
    return bytes;
}

// The caller makes sure that four bytes exist at this offset. The top byte is widened to unsigned
// first, since shifting it by 24 as an int could reach the sign bit.
uint32_t le32(const std::vector<uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "font_gen: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return fail("usage: font_gen FONT.psf[.gz] OUT.cpp");
    const std::vector<uint8_t> font = read_gzip(argv[1]);

    std::size_t glyphs_at = 0, glyph_count = 0, glyph_bytes = 0, table_at = 0;
    bool has_table = false, psf2 = false;
    // PSF 1 has a four-byte header: magic, mode flags, and the glyph's size in bytes, which equals
    // its height because the width is always 8.
    if (font.size() >= 4 && font[0] == 0x36 && font[1] == 0x04) {
        glyph_count = (font[2] & 0x01) ? 512 : 256;
        has_table = (font[2] & 0x06) != 0;
        glyph_bytes = font[3];
        glyphs_at = 4;
        if (glyph_bytes != 16) return fail("glyphs must be 8x16");
    } else if (font.size() >= 32 && le32(font, 0) == 0x864AB572u) {
        psf2 = true;
        // The glyphs start where the header says it ends, so a header longer than 32 bytes still
        // works.
        glyphs_at = le32(font, 8);
        has_table = (le32(font, 12) & 1) != 0;
        glyph_count = le32(font, 16);
        glyph_bytes = le32(font, 20);
        if (le32(font, 24) != 16 || le32(font, 28) != 8 || glyph_bytes != 16) return fail("glyphs must be 8x16");
    } else {
        return fail(std::string("not a console font: ") + argv[1]);
    }
    // The Unicode table follows the last glyph: with 256 glyphs in PSF 1 it starts at 4 + 256 * 16
    // = 4100.
    table_at = glyphs_at + glyph_count * glyph_bytes;
    // At least 256 glyphs are needed because a code with no match falls back to the glyph of its
    // own number. The size check keeps the glyph reads below inside the buffer.
    if (glyph_count < 256 || font.size() < table_at) return fail("font too short");

    // emplace keeps the first glyph listed for a character; later duplicates change nothing.
    std::map<char32_t, std::size_t> glyph_of;
    if (has_table) {
        std::size_t at = table_at;
        for (std::size_t g = 0; g < glyph_count && at < font.size(); ++g) {
            // Reads one glyph's list of characters; its end mark breaks out, and the outer loop
            // moves to the next glyph.
            while (at < font.size()) {
                if (psf2) {
                    if (font[at] == 0xFF) {
                        ++at;
                        break;
                    }
                    if (font[at] == 0xFE) {
                        ++at;
                        continue;
                    }  // sequences follow; not needed
                    const auto step = pc::utf8_step(
                        std::string_view(reinterpret_cast<const char*>(font.data()) + at, font.size() - at));
                    // With no length there is no way forward, so moving to the end stops both
                    // loops and keeps the matches found so far.
                    if (step.length == 0) {
                        at = font.size();
                        break;
                    }
                    if (step.valid) glyph_of.emplace(step.code, g);
                    at += step.length;
                } else {
                    // A PSF 1 entry takes two bytes, so a single one left over ends the table.
                    if (at + 1 >= font.size()) {
                        at = font.size();
                        break;
                    }
                    const char32_t c = font[at] | font[at + 1] << 8;
                    at += 2;
                    if (c == 0xFFFF) break;
                    if (c == 0xFFFE) continue;
                    glyph_of.emplace(c, g);
                }
            }
        }
    }

    std::ofstream out(argv[2]);
    out << "// Made at build time by font_gen from " << argv[1] << "\n"
        << "#include \"pc/hardware/video/font.h\"\n\nnamespace pc {\n\n"
        << "const std::array<uint8_t, 256 * kGlyphHeight> kCp437Font = {\n";
    for (int code = 0; code < 256; ++code) {
        std::size_t g = static_cast<std::size_t>(code);
        const auto found = glyph_of.find(pc::cp437_to_unicode(static_cast<uint8_t>(code)));
        // Code 0 always takes glyph 0, whatever the table says.
        if (code != 0 && found != glyph_of.end()) g = found->second;
        out << "   ";
        for (std::size_t row = 0; row < 16; ++row) {
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02X,", font[glyphs_at + g * glyph_bytes + row]);
            out << hex;
        }
        out << "  // " << code << "\n";
    }
    out << "};\n\n}  // namespace pc\n";
    // A stream that failed to open ignores the writes above and is still failed here, so a bad
    // output path is reported only now.
    return out ? 0 : fail(std::string("cannot write ") + argv[2]);
}
