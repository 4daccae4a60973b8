// The rule of every file the program writes (output_rule.h): what a path leads to, its
// links followed one by one, and how it may be written.
#include "util/output_rule.h"

#include <filesystem>
#include <system_error>

#include "util/host_path.h"
#include "util/replaced_file.h"
#include "util/shown_text.h"

namespace fs = std::filesystem;

namespace pc {
namespace {

constexpr int kMostLinks = 40;  // the kernel's own limit on the links in a path

// The next step along a link: its target, from the link's folder when relative; empty
// when path is no link.
std::string next_hop(const std::string& path)
{
    std::error_code ec;
    const fs::path at = host_path(path);
    if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec) return {};
    const fs::path to = fs::read_symlink(at, ec);
    if (ec) return {};
    return utf8_path(to.is_absolute() ? to : at.parent_path() / to);
}

// A descriptor's file, whatever it leads to: the process's open files.
bool is_descriptor_path(const std::string& path)
{
    const std::string normal = utf8_path(host_path(path).lexically_normal());
    return normal.rfind("/proc/", 0) == 0 || normal.rfind("/dev/fd/", 0) == 0;
}

// What a stream may be written into, and what nothing may be.
struct Kind {
    bool stream;       // written into as it is
    const char* what;  // said when refused
};

Kind kind_of_type(fs::file_type type)
{
    switch (type) {
    case fs::file_type::fifo: return {true, "is a FIFO, not a regular file"};
    case fs::file_type::character: return {true, "is a device, not a regular file"};
    case fs::file_type::directory: return {false, "is a folder, not a file"};
    case fs::file_type::block: return {false, "is a disk device, not a file"};
    case fs::file_type::socket: return {false, "is a socket, not a file"};
    default: return {true, "is not a regular file"};  // a host's own kind of device
    }
}

}  // namespace

std::string link_target(const std::string& path)
{
    std::string at = path;
    for (int hops = 0; hops < kMostLinks; ++hops) {
        std::string next = next_hop(at);
        if (next.empty()) break;
        at = std::move(next);
    }
    return at;
}

OutputPlace output_place(const std::string& path, bool streams_allowed)
{
    OutputPlace place;
    place.target = path;
    bool descriptor = false;
    for (int hops = 0; hops < kMostLinks && !descriptor; ++hops) {
        descriptor = is_descriptor_path(place.target);
        std::string next = next_hop(place.target);
        if (next.empty()) break;
        place.target = std::move(next);
    }
    const std::string shown = shown_path(utf8_path(host_path(place.target).lexically_normal()));
    std::error_code ec;
    const fs::file_type type = fs::status(host_path(path), ec).type();
    if (descriptor) {
        place.way = streams_allowed ? OutputWay::in_place : OutputWay::refused;
        place.refusal = shown_path(path) + " is a process's open file, not a file of its own";
    } else if (ec == std::errc::too_many_symbolic_link_levels) {
        place.refusal = shown_path(path) + " is a link that loops, not a file";
    } else if (type == fs::file_type::regular || type == fs::file_type::not_found || ec) {
        place.way = OutputWay::file;  // what cannot be looked at is said by the open that fails
    } else {
        const Kind kind = kind_of_type(type);
        place.way = kind.stream && streams_allowed ? OutputWay::in_place : OutputWay::refused;
        place.refusal = shown + " " + kind.what;
    }
    if (place.way != OutputWay::refused) place.refusal.clear();
    return place;
}

bool same_output_file(const std::string& a, const std::string& b)
{
    std::error_code ec_a, ec_b;
    const fs::path at_a = host_path(a), at_b = host_path(b);
    const fs::file_status st_a = fs::status(at_a, ec_a), st_b = fs::status(at_b, ec_b);
    if (fs::exists(st_a) && fs::exists(st_b)) {
        std::error_code ec;
        return st_a.type() != fs::file_type::character && fs::equivalent(at_a, at_b, ec) && !ec;
    }
    if (fs::exists(st_a) || fs::exists(st_b)) return false;
    // Neither is there yet: the folders that are there are followed through their links.
    const fs::path whole_a = fs::weakly_canonical(fs::absolute(host_path(link_target(a)), ec_a), ec_a);
    const fs::path whole_b = fs::weakly_canonical(fs::absolute(host_path(link_target(b)), ec_b), ec_b);
    return !ec_a && !ec_b && whole_a == whole_b;
}

}  // namespace pc
