/*
 * Keeps one table of looks and their names, and scans it to turn a look into its name, a name into
 * its look, and a look into the one after it.
 */
#include "pc/render/look.h"

namespace pc {
namespace {

constexpr struct {
    Look look;
    const char* name;
} kLooks[] = {
    {Look::sharp, "sharp"},
    {Look::crt, "crt"},
    {Look::crt_green, "crt-green"},
    {Look::crt_amber, "crt-amber"},
};
constexpr int kLookCount = sizeof kLooks / sizeof kLooks[0];

}  // namespace

const char* look_name(Look look)
{
    for (const auto& l : kLooks)
        if (l.look == look) return l.name;
    return "sharp";
}

std::optional<Look> look_from_name(std::string_view name)
{
    for (const auto& l : kLooks)
        if (name == l.name) return l.look;
    return std::nullopt;
}

Look next_look(Look look)
{
    // The remainder wraps the last entry to the first: from crt-amber, (3 + 1) % 4 is 0, sharp.
    for (int i = 0; i < kLookCount; ++i)
        if (kLooks[i].look == look) return kLooks[(i + 1) % kLookCount].look;
    return Look::sharp;
}

}  // namespace pc
