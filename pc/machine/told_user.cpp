/*
 * Each message is printed first, then appended to one process-wide list that nothing here empties.
 */
#include "pc/machine/told_user.h"

#include <cstdio>

namespace pc {
namespace {

std::vector<std::string> told;

}  // namespace

void tell_user(const std::string& words)
{
    std::fprintf(stderr, "zapnik: %s\n", words.c_str());
    told.push_back(words);
}

const std::vector<std::string>& told_user() { return told; }

}  // namespace pc
