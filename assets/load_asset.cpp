#include "assets/load_asset.h"

#include <cstdint>

#include "platform/models/picture_layout.h"
#include "platform/program_names.h"

namespace zapnik {
namespace {

int handle;  // one handle and one size serve all three loads
long size;

// A buffer holds its picture when it is as long as its header words say.
bool holds_its_picture(const uint8_t* buffer, long bytes)
{
    int width = 0, height = 0;
    const std::span<const uint8_t> all(buffer, static_cast<std::size_t>(bytes));
    return pc::read_picture_size(all, width, height) && all.size() >= pc::picture_bytes(width, height);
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
    if (got != size || !holds_its_picture(buffer, size)) fail(damaged);
    return buffer;
}

}  // namespace zapnik
