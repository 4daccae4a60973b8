// What both Windows programs do first, before the settings are read: standard streams that
// pass bytes as they are, the console given back when it was made for this program alone
// (started from Explorer rather than from a console), and the system's timer at its finest.
#pragma once

namespace pc {

void start_on_windows();

}  // namespace pc
