// The keyboard as the runtime sees it.
#pragma once

namespace dos {

int getch();  // waits for a code, no echo; extended keys give 0 and leave their second code
int kbhit();  // nonzero when a code waits; consumes nothing. Frames are paced here.

}  // namespace dos
