// What a file given to the picture tool is, told by its first bytes, so that a file of the
// wrong kind is named as what it is rather than read as a picture of a nonsense size.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zapnik {

enum class FileKind { png, gif, jpeg, text, unknown };

// How many of a file's first bytes file_kind looks at.
inline constexpr std::size_t kKindBytes = 512;

// The kind of file whose first bytes (up to kKindBytes) are head. Text is every byte a
// printable character, a tab or a line end, UTF-8 allowed; a data file's header and plane
// rows are binary as a rule, so the caller asks only of a file that does not load.
FileKind file_kind(std::span<const uint8_t> head);

// "a PNG picture", "a text file", ...; empty for unknown.
std::string kind_name(FileKind kind);

}  // namespace zapnik
