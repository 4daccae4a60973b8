/*
 * Turns PNG pictures into the game's data files and back, and describes a data file.
 * run_image_tool checks the command line through parse and hands a Command to encode, decode or
 * info, which return the exit status. encode goes from a PNG through picture_from_png to colour
 * numbers and then to bytes; decode goes the other way and takes its palette from default_colours,
 * since a data file carries only colour numbers. Helpers report failure by returning false with a
 * sentence in error, and the commands put the program's name before it. Kind and size are judged
 * from the first few bytes before a whole picture is read.
 */
#include "tools/image_tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <span>
#include <system_error>

#include "pc/hardware/video/adapter.h"
#include "pc/machine/heap.h"
#include "tools/file_kind.h"
#include "util/host_path.h"
#include "util/output_file.h"
#include "util/replaced_file.h"

namespace zapnik {

namespace {

// The 490 is written out here, while the check uses kBackdropMaxWidth (640 - 150), so a change to
// the backdrop's place has to be made in this text too.
constexpr const char* kUsage =
    "usage: zapnik-image encode [--backdrop] IN.png OUT   make a data file from a picture\n"
    "       zapnik-image decode IN OUT.png                make a picture from a data file\n"
    "       zapnik-image info [--backdrop] IN             describe a data file\n"
    "--backdrop also checks that the picture fits the backdrop's place (at most 490 wide),\n"
    "so that the game draws it.\n";

// Pixels are numbered row by row from the top left: index 1285 in a picture 640 wide is pixel (5,
// 2). The width must not be zero, which holds for callers that are already looping over a
// picture's pixels.
std::string pixel_name(std::size_t index, int width)
{
    return "pixel (" + std::to_string(index % width) + ", " + std::to_string(index / width) + ")";
}

std::string hex_colour(const pc::Rgb& c)
{
    // Room for '#', six hex digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

// The first `wanted` bytes of a data file (fewer when it is shorter) and its length, so that
// a huge file costs no more than the bytes its picture needs.
bool read_data_file(const std::string& path, std::size_t wanted, std::vector<uint8_t>& bytes, std::uintmax_t& length,
                    std::string& error)
{
    // Through host_path: Windows' C++ library reads a plain string's name in its own way, not
    // as UTF-8.
    const std::filesystem::path file = pc::host_path(path);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = "cannot open " + path + ": no such file";
        return false;
    }
    // Asked before the file is opened: opening a FIFO for reading would wait for a writer, and a
    // directory or device has no useful length to compare with the picture's.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    // A failure here is caught below, where ec is tested together with the stream, so the value
    // that file_size gives on error is not used as a length.
    length = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        error = "cannot open " + path;
        return false;
    }
    // The smaller value is picked in the wider type, and the cast comes after: a length beyond
    // size_t cannot wrap round to a small number first. With wanted 1000 and a 300-byte file, 300
    // bytes are read; that is a success, and callers compare length themselves.
    bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(wanted, length)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Fewer bytes than the length promised means a read error or a file that shrank in between.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// Writes an output by the rule of every file the tools write: replaced whole, or into a
// stream's place (a FIFO, /dev/stdout) as it is; write_to(name, error) writes the file name.
bool write_output(const std::string& path,
                  const std::function<bool(const std::string& name, std::string& error)>& write_to, std::string& error)
{
    if (pc::write_whole_file(path, true, write_to, error)) return true;
    error = "cannot write " + path + ": " + error;
    return false;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    return write_output(
        path,
        [&bytes](const std::string& name, std::string& why) {
            std::FILE* file = pc::open_output_stream(name, why);  // never waits for a FIFO's reader
            if (file == nullptr) return false;
            // The result is kept rather than returned at once, so that the file is closed after a
            // short write too. fclose counts as part of the writing: it flushes what is still
            // buffered, and a full disk may show up only there.
            const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            if (std::fclose(file) == 0 && written) return true;
            why = std::strerror(errno);
            return false;
        },
        error);
}

std::string too_wide_for_backdrop(int width)
{
    return "the picture is " + std::to_string(width) +
           " pixels wide; the backdrop is put at x = " + std::to_string(kBackdropX) + " and may be at most " +
           std::to_string(kBackdropMaxWidth) + " wide";
}

// Whether a file of length bytes, whose first bytes are head, is a data file the game loads.
bool loads(std::span<const uint8_t> head, std::uintmax_t length)
{
    // The header is read first, and the sizes are used only if that worked. The file's full length
    // is compared, not that of head, so a few bytes are enough to judge a large file. Bytes after
    // the picture do no harm: length may exceed what is needed.
    int width = 0, height = 0;
    return read_picture_size(head, width, height) && length >= picture_bytes(width, height) &&
           picture_bytes(width, height) <= pc::kHeapBytes;
}

// What a file given as a data file is, when it is plainly another kind: a picture by its
// signature, or text that does not load. The end of a sentence that starts with its name
// ("README.md is a text file, not a data file"); empty when it may be a data file.
std::string wrong_kind(std::span<const uint8_t> head, std::uintmax_t length)
{
    const FileKind kind = file_kind(head);
    // Text gets a second chance because a small picture's bytes can all happen to be printable
    // characters; if the header and length agree, it counts as a data file.
    if (kind == FileKind::unknown || (kind == FileKind::text && loads(head, length))) return {};
    std::string said = "is " + kind_name(kind) + ", not a data file";
    // A PNG can go straight to encode, another picture format must become a PNG first, and text
    // gets no advice.
    if (kind == FileKind::png) said += "; zapnik-image encode makes a data file from it";
    else if (kind != FileKind::text) said += "; zapnik-image encode makes a data file from a PNG picture";
    return said;
}

// The default colours by number, for a message that refuses another colour.
std::string colour_list()
{
    const auto colours = default_colours();
    std::string list;
    for (std::size_t n = 0; n < colours.size(); ++n)
        list += (n == 0 ? "" : ", ") + std::to_string(n) + " " + hex_colour(colours[n]);
    return list;
}

// The options and file names of one command.
struct Command {
    // Set only by commands that accept the option; for decode, parse treats --backdrop as a bad
    // option.
    bool backdrop = false;
    std::vector<std::string> files;
    // The first option refused, or empty when there was none.
    std::string bad_option;
};

Command parse(const std::vector<std::string>& args, bool backdrop_allowed)
{
    Command command;
    // Starts at 1 because args[0] is the command's own name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        // A lone "-" is taken as a file name. Once one bad option is noted, later ones fall
        // through into files, so bad_option has to be looked at before files is counted. A file
        // whose name begins with a dash can be given as ./-name.
        if (args[i] == "--backdrop" && backdrop_allowed) command.backdrop = true;
        else if (args[i].size() > 1 && args[i][0] == '-' && command.bad_option.empty()) command.bad_option = args[i];
        else command.files.push_back(args[i]);
    }
    return command;
}

// Relies on run_image_tool having checked that there are exactly two file names.
int encode(const Command& command, std::ostream& err)
{
    const std::string& in = command.files[0];
    const std::string& out = command.files[1];
    pc::PngImage png;
    std::string error;
    // When the PNG cannot be read, the file's first bytes are looked at again to add a hint, such
    // as naming decode for someone who swapped the commands. A failure of this second look goes
    // into ignored, so the first error is still the one reported.
    if (!pc::read_png(in, png, error)) {
        std::vector<uint8_t> head;
        std::uintmax_t length = 0;
        std::string ignored;
        // False for a damaged PNG as well, where read_png's own message says more than the kind
        // would.
        const bool other = read_data_file(in, kKindBytes, head, length, ignored) && file_kind(head) != FileKind::png;
        if (other && loads(head, length)) error += "; it is a data file: zapnik-image decode makes a PNG picture of it";
        else if (other && file_kind(head) != FileKind::unknown) error += "; it is " + kind_name(file_kind(head));
        err << "zapnik-image: " << error << '\n';
        return 1;
    }
    Picture picture;
    if (!picture_from_png(png, picture, error)) {
        err << "zapnik-image: " << in << ": " << error << '\n';
        return 1;
    }
    // Checked before any output is written: 490 passes, 491 is refused, and an existing OUT stays
    // as it was.
    if (command.backdrop && picture.width > kBackdropMaxWidth) {
        err << "zapnik-image: " << in << ": " << too_wide_for_backdrop(picture.width) << '\n';
        return 1;
    }
    std::vector<uint8_t> bytes;
    // Encoding finishes in memory before the output is touched, and write_file is skipped when it
    // fails.
    if (!encode_picture(picture, bytes, error) || !write_file(out, bytes, error)) {
        err << "zapnik-image: " << error << '\n';
        return 1;
    }
    return 0;
}

int decode(const Command& command, std::ostream& err)
{
    const std::string& in = command.files[0];
    const std::string& out = command.files[1];
    std::vector<uint8_t> bytes;
    std::uintmax_t length = 0;
    std::string error;
    // This first read takes only the bytes that tell the kind. kKindBytes must also cover the
    // 4-byte picture header, which is read from the same bytes below.
    if (!read_data_file(in, kKindBytes, bytes, length, error)) {
        err << "zapnik-image: " << error << '\n';
        return 1;
    }
    if (const std::string wrong = wrong_kind(bytes, length); !wrong.empty()) {
        err << "zapnik-image: " << in << ' ' << wrong << '\n';
        return 1;
    }
    // The picture's size is checked before anything of that size is taken.
    int width = 0, height = 0;
    // With no readable header the few bytes go on to decode_picture as they are, and its error is
    // reported.
    if (read_picture_size(bytes, width, height)) {
        // Multiplied as long long, because the product of two ints could overflow before the
        // comparison.
        if (static_cast<long long>(width) * height > pc::max_png_pixels) {
            err << "zapnik-image: " << in << ": a " << width << " x " << height << " picture is larger than a PNG file "
                << "made here may be (" << pc::max_png_pixels << " pixels)\n";
            return 1;
        }
        // Replaces the first bytes with the whole picture, read again from the start. A file that
        // is too short still succeeds here with fewer bytes.
        if (!read_data_file(in, picture_bytes(width, height), bytes, length, error)) {
            err << "zapnik-image: " << error << '\n';
            return 1;
        }
    }
    Picture picture;
    if (!decode_picture(bytes, picture, error)) {
        err << "zapnik-image: " << in << ": " << error << '\n';
        return 1;
    }
    pc::IndexedImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels = std::move(picture.pixels);
    // The same colours that picture_from_png matches against. As the output is indexed, encoding
    // it again takes the numbers straight from the pixels.
    image.palette = default_colours();
    const auto write_png = [&image](const std::string& name, std::string& why) {
        return pc::write_indexed_png(name, image, why);
    };
    if (!write_output(out, write_png, error)) {
        err << "zapnik-image: " << error << '\n';
        return 1;
    }
    return 0;
}

// The findings go to out, even when the answer is no; err is used only when the file cannot be
// read. The status is 0 only if every question asked was answered yes, so a script can test it.
int info(const Command& command, std::ostream& out, std::ostream& err)
{
    const std::string& in = command.files[0];
    std::vector<uint8_t> bytes;
    std::uintmax_t length = 0;
    std::string error;
    if (!read_data_file(in, kKindBytes, bytes, length, error)) {
        err << "zapnik-image: " << error << '\n';
        return 1;
    }
    out << in << '\n';
    // Another kind of file has no picture header: what its first bytes would say is not shown.
    if (const std::string wrong = wrong_kind(bytes, length); !wrong.empty()) {
        out << "bytes in file: " << length << '\n' << "loads: no, it " << wrong << '\n';
        return 1;
    }
    int width = 0;
    int height = 0;
    const bool has_header = read_picture_size(bytes, width, height);
    // The 0 stands for "not known"; the missing header is reported below before needed is compared
    // with anything.
    const std::size_t needed = has_header ? picture_bytes(width, height) : 0;
    if (has_header) {
        out << "width: " << width << '\n' << "height: " << height << '\n' << "bytes needed: " << needed << '\n';
    }
    out << "bytes in file: " << length << '\n';

    std::string problem;
    // The order matters: an empty file also lacks a header and gets the plainer message, and
    // needed means something only once the header is known to be there. Together these tests must
    // agree with loads, which wrong_kind uses.
    if (length == 0) problem = "the file is empty";
    else if (!has_header) problem = "the file is shorter than the 4-byte picture header";
    else if (length < needed) problem = "the file is short: its picture needs " + std::to_string(needed) + " bytes";
    else if (needed > pc::kHeapBytes)
        problem = "its picture needs " + std::to_string(needed) + " bytes, more than the PC's " +
                  std::to_string(pc::kHeapBytes / 1024) + " KiB of memory";
    if (!problem.empty()) {
        out << "loads: no, " << problem << '\n';
        return 1;
    }
    out << "loads: yes\n";
    if (!command.backdrop) return 0;
    // The game loads a backdrop of any width, but one that reaches past the screen's right
    // edge is left out whole when it is put.
    if (width > kBackdropMaxWidth) {
        out << "drawn as the backdrop: no, " << too_wide_for_backdrop(width) << '\n';
        return 1;
    }
    out << "drawn as the backdrop: yes\n";
    return 0;
}

}  // namespace

std::array<pc::Rgb, 16> default_colours()
{
    std::array<pc::Rgb, 16> colours{};
    const auto palette = pc::detected_mode(pc::Adapter::vga)->default_palette;
    // The mode's palette holds EGA colour values, not RGB, so each entry goes through ega_rgb.
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = pc::ega_rgb(palette[i]);
    return colours;
}

// Works on a local picture and moves it out at the end, so the caller's picture is unchanged on
// failure.
bool picture_from_png(const pc::PngImage& png, Picture& picture, std::string& error)
{
    // Both sides are widened before multiplying, so the product is not computed in int.
    const std::size_t count = static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height);
    Picture out;
    out.width = png.width;
    out.height = png.height;
    out.pixels.resize(count);
    if (png.indexed) {
        for (std::size_t i = 0; i < count; ++i) {
            // The file's own palette colours are not compared with the defaults: number 4 stays 4
            // whatever colour the PNG gives it.
            if (png.indices[i] > 15) {
                error = pixel_name(i, png.width) + " has colour number " + std::to_string(png.indices[i]) +
                        "; a data file holds colour numbers 0 to 15, shown at first as " + colour_list();
                return false;
            }
            // A PNG may list alpha for fewer entries than its palette has; those left out are
            // opaque.
            const uint8_t alpha = png.indices[i] < png.palette_alpha.size() ? png.palette_alpha[png.indices[i]] : 255;
            if (alpha != 255) {
                error = pixel_name(i, png.width) + " is not opaque (alpha " + std::to_string(alpha) +
                        "); a data file has no transparency";
                return false;
            }
            out.pixels[i] = png.indices[i];
        }
    } else {
        const auto colours = default_colours();
        for (std::size_t i = 0; i < count; ++i) {
            if (png.alpha[i] != 255) {
                error = pixel_name(i, png.width) + " is not opaque (alpha " + std::to_string(png.alpha[i]) +
                        "); a data file has no transparency";
                return false;
            }
            // Only an exact match counts, with no search for the nearest colour; if two numbers
            // showed the same colour, the lower would win. n reaching 16 means that none matched.
            std::size_t n = 0;
            while (n < colours.size() && !(colours[n] == png.colours[i])) ++n;
            if (n == colours.size()) {
                error = pixel_name(i, png.width) + " is " + hex_colour(png.colours[i]) +
                        ", which is not one of the 16 default colours: " + colour_list();
                return false;
            }
            out.pixels[i] = static_cast<uint8_t>(n);
        }
    }
    picture = std::move(out);
    return true;
}

int run_image_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Help that was asked for is a result, on out with status 0; a missing command is an error, on
    // err with status 2. The test for empty comes first because the others read args[0].
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string& verb = args[0];
    const bool known = verb == "encode" || verb == "decode" || verb == "info";
    if (!known) {
        err << "zapnik-image: unknown command \"" << verb << "\"\n" << kUsage;
        return 2;
    }
    const Command command = parse(args, verb != "decode");
    // Comes before the count of files, so that a mistyped option is named rather than reported as
    // a wrong number of files.
    if (!command.bad_option.empty()) {
        err << "zapnik-image: unknown option " << command.bad_option << " for " << verb << '\n' << kUsage;
        return 2;
    }
    const std::size_t wanted = verb == "info" ? 1 : 2;
    // encode and decode index files[0] and files[1], and info files[0], without checking again.
    if (command.files.size() != wanted) {
        err << "zapnik-image: " << verb << " takes " << (wanted == 1 ? "one file" : "two files") << '\n' << kUsage;
        return 2;
    }
    if (verb == "encode") return encode(command, err);
    if (verb == "decode") return decode(command, err);
    return info(command, out, err);
}

}  // namespace zapnik
