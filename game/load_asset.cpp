#include "game/load_asset.h"

#include <cstdint>
#include <cstring>

#include "pc/dos/calls.h"
#include "pc/hardware/video/picture_layout.h"

namespace zapnik {
namespace {

int handle;  // one handle and one size serve all three loads
long size;

[[noreturn]] void fail(const char* message)
{
    printf("%s", message);
    exit(1);
}

[[noreturn]] void out_of_memory(const char* name)
{
    char upper[16] = {};
    for (std::size_t i = 0; name[i] != '\0' && i + 1 < sizeof upper; ++i)
        upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? static_cast<char>(name[i] - 32) : name[i];
    // The message is split after \xAF, which would otherwise read on into the next letters.
    // clang-format off
    printf("\a\n\n<ZAPNIK \xAF" "Not enough memory for %s\xAE ABORT>\n\n", upper);
    // clang-format on
    exit(1);
}

}  // namespace

void* load_asset(const char* name, const char* cannot_open, const char* damaged)
{
    // Read-only: a data file is never written, so a read-only one must load.
    handle = open(name, O_RDONLY | O_BINARY);
    if (handle < 0) fail(cannot_open);

    size = filelength(handle);
    if (size <= 0) fail(damaged);

    // Only the bytes that the header words say the picture needs are read: trailing bytes
    // are never put, however many there are.
    uint8_t header[4];
    if (size < 4 || read(handle, header, sizeof header) != 4) fail(damaged);
    int width = 0, height = 0;
    pc::read_picture_size(header, width, height);
    const std::size_t needed = pc::picture_bytes(width, height);

    auto* buffer = static_cast<uint8_t*>(malloc(needed));
    if (buffer == nullptr) out_of_memory(name);
    std::memcpy(buffer, header, sizeof header);
    const std::size_t rows = needed - sizeof header;
    if (static_cast<std::size_t>(size) < needed ||
        read(handle, buffer + sizeof header, rows) != static_cast<long>(rows))
        fail(damaged);
    close(handle);
    return buffer;
}

}  // namespace zapnik
