#include "pc/machine/stdio/standard_output.h"

#include <string>

#include "pc/hardware/cp437.h"
#include "pc/machine/stdio/console_text.h"
#include "util/output_file.h"

namespace pc {

// A closed or full standard output loses text but never stops the program.
void StandardOutput::write(std::string_view bytes)
{
    // A BEL rings without moving the cursor.
    const auto last = bytes.find_last_not_of('\a');
    if (last != std::string_view::npos) at_line_start = bytes[last] == '\n' || bytes[last] == '\r';
    if (utf8) {
        write_terminal_text(1, cp437_bytes_to_utf8(bytes));
    } else {
        write_all(1, bytes);
    }
    for (const auto& sink : text_sinks) sink(bytes);
}

void StandardOutput::text_mode_set()
{
    if (!terminal || at_line_start) return;
    at_line_start = true;
    if (utf8) {
        write_terminal_text(1, "\r\n");
    } else {
        write_all(1, "\r\n");
    }
}

}  // namespace pc
