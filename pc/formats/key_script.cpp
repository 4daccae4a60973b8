/*
 * Turns a text of scripted keys into entries sorted by poll number and hands them to a key buffer
 * as the polls come. parse builds the whole script or nothing. deliver then walks the entries
 * once, front to back, with next_ as its place, so its caller has to pass call numbers that never
 * go down.
 */
#include "pc/formats/key_script.h"

#include <algorithm>

#include "util/shown_text.h"
#include "util/whole_number.h"

namespace pc {
namespace {

// "'item' what", built by appending: GCC 12 at -O3 warns wrongly (-Wrestrict) about the
// copies of operator+ on a temporary string here.
std::string quoted_item(std::string_view item, std::string_view what)
{
    std::string text;
    text.reserve(item.size() + what.size() + 3);
    text += '\'';
    text.append(item);
    text += "' ";
    text.append(what);
    return text;
}

}  // namespace

std::optional<KeyScript> KeyScript::parse(std::string_view text, std::string& error)
{
    KeyScript script;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ' || text[pos] == '\t') {
            ++pos;
            continue;
        }
        std::size_t end = text.find_first_of(" \t", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view item = text.substr(pos, end - pos);
        pos = end;

        const std::size_t colon = item.find(':');
        uint64_t call = 0;
        // The colon test comes first: without a colon, the whole item would be taken as the
        // number, and colon + 1 below would wrap to 0.
        if (colon == std::string_view::npos || !parse_whole_number(item.substr(0, colon), UINT64_MAX, call)) {
            error = quoted_item(shown_text(item), "is not N:K (key code K, typed before the N-th key poll)");
            return std::nullopt;
        }
        Key key;
        std::string_view codes = item.substr(colon + 1);
        for (;;) {
            const std::size_t comma = codes.find(',');
            uint64_t code = 0;
            // With no comma left, npos makes substr take the rest, so "0,72" gives 0, then 72. The
            // count is tested before the store, so a code too many is refused, not written past
            // the array.
            if (!parse_whole_number(codes.substr(0, comma), 255, code) || key.count == key.codes.size()) {
                error = quoted_item(shown_text(item), "needs 1 to 4 key codes from 0 to 255, joined by commas");
                return std::nullopt;
            }
            key.codes[key.count++] = static_cast<uint8_t>(code);
            if (comma == std::string_view::npos) break;
            codes.remove_prefix(comma + 1);
        }
        script.entries_.push_back({call, key});
    }
    // Items may be given in any order; deliver and last_call rely on this sort. It has to be
    // stable so that "5:65 5:66" gives 65 before 66.
    std::stable_sort(script.entries_.begin(), script.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.at_call < b.at_call; });
    return script;
}

std::string KeyScript::item(uint64_t call, const Key& key)
{
    std::string text = std::to_string(call) + ':';
    for (uint8_t i = 0; i < key.count; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(key.codes[i]);
    }
    return text;
}

void KeyScript::deliver(uint64_t call, KeyBuffer& keys)
{
    while (next_ < entries_.size() && entries_[next_].at_call <= call) {
        // An entry whose call has been passed is dropped, not pushed late: with entries at 3 and
        // 5, a first call of 5 skips the one at 3.
        if (entries_[next_].at_call == call) keys.push_scripted(entries_[next_].key);
        ++next_;
    }
}

}  // namespace pc
