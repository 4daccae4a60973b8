// page_key_list: the web page's list of keys, as the items of an HTML description list, from
// the one table of the keys (pc/hardware/keyboard/hotkeys.h), for the page's build.
#include <cstdio>
#include <string>
#include <string_view>

#include "pc/hardware/keyboard/hotkeys.h"

namespace {

std::string html_text(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

}  // namespace

int main()
{
    for (const pc::KeyUse& key : pc::key_uses()) {
        if (!pc::key_shown(key, pc::kPageBuild)) continue;
        std::printf("<dt>%s</dt><dd>%s</dd>\n", html_text(key.keys).c_str(), html_text(key.what).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
