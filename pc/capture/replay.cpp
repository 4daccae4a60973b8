#include "pc/capture/replay.h"

#include "pc/machine/machine.h"

namespace pc {

void follow_replay(Machine& m, uint64_t call)
{
    if (!m.settings.replay) return;
    const bool over = call >= m.settings.replay->end_poll;
    m.keys.shut_out_typed(!over);
    if (over && !m.keys.has_code()) m.quit_requested = true;
}

}  // namespace pc
