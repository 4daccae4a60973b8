#include "pc/machine/headless_display.h"

#include <poll.h>

#include "pc/machine/machine.h"

namespace pc {
namespace {

class HeadlessDisplay final : public Display {
public:
    void pump(Machine&) override {}

    void idle_until(Machine& m, uint64_t deadline_ns, int watch_fd) override
    {
        if (watch_fd < 0) {
            if (deadline_ns == UINT64_MAX) return;  // nothing can wake us: the caller decides
            m.clock.sleep_until_ns(deadline_ns);
            return;
        }
        pollfd p{watch_fd, POLLIN, 0};
        if (deadline_ns == UINT64_MAX) {
            ppoll(&p, 1, nullptr, nullptr);
            return;
        }
        const uint64_t now = m.clock.now_ns();
        const uint64_t left = deadline_ns > now ? deadline_ns - now : 0;
        const timespec ts = timespec_of_ns(left);
        ppoll(&p, 1, &ts, nullptr);
    }

    bool delivers_keys() const override { return false; }
};

}  // namespace

std::unique_ptr<Display> make_headless_display() { return std::make_unique<HeadlessDisplay>(); }

}  // namespace pc
