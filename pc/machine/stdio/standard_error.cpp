#include "pc/machine/stdio/standard_error.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "pc/machine/machine.h"
#include "pc/machine/stdio/console_text.h"
#include "util/output_file.h"

namespace pc {
namespace {

Machine* owner = nullptr;
bool to_terminal = false;
bool beside_output = false;  // standard output is the same terminal

// text with a carriage return before every line feed that has none.
std::string with_cr_lf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

void write_error(std::string_view text)
{
    std::string converted;
    const bool raw = to_terminal && owner != nullptr && owner->stdin_keys.is_raw();
    // A message starts a line of its own: the program's text may have stopped mid-line, and
    // goes on on the line after the message.
    if (beside_output && owner != nullptr && !owner->console.at_line_start && !text.empty()) {
        converted = raw ? "\r\n" : "\n";
        owner->console.at_line_start = true;
    }
    if (raw) converted += with_cr_lf(text);
    else if (!converted.empty()) converted += text;
    if (!converted.empty()) text = converted;
    write_all(2, text);  // a closed standard error loses the text, never the program
}

}  // namespace

void route_error_output(Machine& m)
{
    owner = &m;
    to_terminal = is_terminal(2);
    beside_output = same_terminal(1, 2);
    if (!to_terminal) return;  // a file or a pipe takes the lines as they are
    route_standard_error(write_error);
}

}  // namespace pc
