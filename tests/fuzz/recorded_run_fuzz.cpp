// Fuzz target: a recorded run's file, which is outside input. A file that is read writes
// back a file that reads the same; a refusal says where, and shows no control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/formats/run_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto run = pc::read_recorded_run(text, error);
    if (!run) {
        if (error.rfind("line ", 0) != 0 && error.rfind("no '", 0) != 0 && error.rfind("empty", 0) != 0) std::abort();
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
        if (error.size() > 400) std::abort();
        return 0;
    }
    const std::string written = pc::write_recorded_run(*run);
    const auto back = pc::read_recorded_run(written, error);
    if (!back || pc::write_recorded_run(*back) != written) std::abort();
    if (back->time != run->time || back->adapter != run->adapter || back->arguments != run->arguments ||
        back->end_poll != run->end_poll || back->ending != run->ending || back->signal != run->signal)
        std::abort();
    return 0;
}
