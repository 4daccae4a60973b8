#include "pc/machine/stdio/standard_output.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "pc/hardware/cp437.h"
#include "util/output_file.h"

namespace pc {
bool is_utf8_terminal(int fd)
{
    if (!isatty(fd)) return false;
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// A closed or full standard output loses text but never stops the program.
void StandardOutput::write(std::string_view bytes)
{
    // A BEL rings without moving the cursor.
    const auto last = bytes.find_last_not_of('\a');
    if (last != std::string_view::npos) at_line_start = bytes[last] == '\n' || bytes[last] == '\r';
    if (utf8) {
        const std::string text = cp437_bytes_to_utf8(bytes);
        write_all(1, text);
    } else {
        write_all(1, bytes);
    }
    for (const auto& sink : text_sinks) sink(bytes);
}

}  // namespace pc
