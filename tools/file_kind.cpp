// What a file given to the picture tool is, by its first bytes (file_kind.h).
#include "tools/file_kind.h"

#include <string_view>

#include "util/utf8.h"

namespace zapnik {
namespace {

bool starts_with(std::span<const uint8_t> head, std::string_view magic)
{
    if (head.size() < magic.size()) return false;
    // The cast matters where char is signed: '\x89' would otherwise be negative and never equal
    // the byte 0x89.
    for (std::size_t i = 0; i < magic.size(); ++i)
        if (head[i] != static_cast<uint8_t>(magic[i])) return false;
    return true;
}

bool is_text(std::span<const uint8_t> head)
{
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    for (std::size_t at = 0; at < text.size();) {
        const pc::Utf8Step step = pc::utf8_step(text.substr(at));
        // With at still 0, no whole character came before the cut, so the head does not count as
        // text.
        if (step.length == 0) return at > 0;  // a character cut where the head ends
        const char32_t c = step.code;
        if (!step.valid || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
        at += step.length;
    }
    // An empty head skips the loop and is refused here, so file_kind gives unknown for an empty
    // file.
    return !text.empty();
}

}  // namespace

FileKind file_kind(std::span<const uint8_t> head)
{
    if (starts_with(head, "\x89PNG\r\n\x1A\n")) return FileKind::png;
    if (starts_with(head, "GIF87a") || starts_with(head, "GIF89a")) return FileKind::gif;
    if (starts_with(head, "\xFF\xD8\xFF")) return FileKind::jpeg;
    // Tried after the magics because a head of just "GIF89a" is printable and would pass as text.
    if (is_text(head)) return FileKind::text;
    return FileKind::unknown;
}

std::string kind_name(FileKind kind)
{
    switch (kind) {
    case FileKind::png: return "a PNG picture";
    case FileKind::gif: return "a GIF picture";
    case FileKind::jpeg: return "a JPEG picture";
    case FileKind::text: return "a text file";
    // With no default label, a compiler can warn when a new kind has no name here.
    case FileKind::unknown: break;
    }
    return {};
}

}  // namespace zapnik
