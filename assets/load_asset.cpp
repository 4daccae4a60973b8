#include "assets/load_asset.h"

#include <cstdint>

#include "platform/program_names.h"

namespace zapnik {
namespace {

int handle;  // one handle and one size serve all three loads
long size;

// Bytes the picture in a buffer needs by its header words: 4 + 4 * B * H.
long picture_bytes(const uint8_t* p)
{
    const long right_offset = p[0] | p[1] << 8;
    const long bottom_offset = p[2] | p[3] << 8;
    return 4 + 4 * (right_offset / 8 + 1) * (bottom_offset + 1);
}

void fail(const char* message)
{
    printf("%s", message);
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

    auto* buffer = static_cast<uint8_t*>(malloc(static_cast<std::size_t>(size)));
    if (buffer == nullptr) {
        char upper[16] = {};
        for (std::size_t i = 0; name[i] != '\0' && i + 1 < sizeof upper; ++i)
            upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? static_cast<char>(name[i] - 32) : name[i];
        printf("\a\n\n<ZAPNIK \xAF" "Not enough memory for %s\xAE ABORT>\n\n", upper);
        exit(1);
    }
    const long got = read(handle, buffer, static_cast<std::size_t>(size));
    close(handle);
    if (got != size || size < 4 || size < picture_bytes(buffer)) fail(damaged);
    return buffer;
}

}  // namespace zapnik
