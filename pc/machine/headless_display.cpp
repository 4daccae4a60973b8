/*
 * A display that shows nothing and takes no keys, so its only work is waiting on the machine clock
 * or on a wake source.
 */
#include "pc/machine/headless_display.h"

#include "pc/machine/input_wait.h"
#include "pc/machine/machine.h"

namespace pc {
namespace {

class HeadlessDisplay final : public Display {
public:
    void pump(Machine&) override {}

    void idle_until(Machine& m, uint64_t deadline_ns, WakeSource wake) override
    {
        if (wake == kNoWakeSource) {
            if (deadline_ns == UINT64_MAX) return;  // nothing can wake us: the caller decides
            m.clock.sleep_until_ns(deadline_ns);
            return;
        }
        // Even an endless deadline may pass here, since the wake source can still end the wait.
        wait_for_input(m.clock, deadline_ns, wake);
    }

    bool delivers_keys() const override { return false; }
};

}  // namespace

std::unique_ptr<Display> make_headless_display() { return std::make_unique<HeadlessDisplay>(); }

}  // namespace pc
