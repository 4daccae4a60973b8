// What the program tells its user beside the DOS program's own text when a data file is
// missing or cannot be opened: one line on standard error, and the same words kept for a
// window whose standard error nobody reads (started from a launcher or Explorer), which
// shows them under its last screen.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Says "zapnik: " and words on standard error, and keeps words.
void tell_user(const std::string& words);
// What tell_user was given, in order.
const std::vector<std::string>& told_user();

// What to do when no folder holds the data files: this host's own advice, as a phrase.
const char* missing_data_advice();

}  // namespace pc
