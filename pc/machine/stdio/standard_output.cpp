#include "pc/machine/stdio/standard_output.h"

#include <string>

#include "pc/hardware/cp437.h"
#include "pc/machine/stdio/console_text.h"
#include "util/output_file.h"

namespace pc {

// A closed or full standard output loses text but never stops the program.
void StandardOutput::write(std::string_view bytes) const
{
    if (utf8) {
        write_terminal_text(1, cp437_bytes_to_utf8(bytes));
    } else {
        write_all(1, bytes);
    }
    for (const auto& sink : text_sinks) sink(bytes);
}

}  // namespace pc
