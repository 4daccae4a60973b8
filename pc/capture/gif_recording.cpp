/*
 * Hooks a GIF writer to the machine: start() opens the file and adds callbacks that pass on
 * screens and stop the recording when graphics close or the machine shuts down. The callbacks hold
 * weak pointers, so they do nothing once the owner lets go. However it ends, stopped_ keeps the
 * file from being finished twice.
 */
#include "pc/capture/gif_recording.h"

#include "pc/machine/machine.h"

namespace pc {

GifRecording::GifRecording(Machine& machine, std::string path, Ended ended)
    : machine_(machine), path_(std::move(path)), ended_(std::move(ended))
{
}

std::shared_ptr<GifRecording> GifRecording::start(Machine& m, const std::string& path, Ended ended, std::string& error)
{
    std::shared_ptr<GifRecording> r(new GifRecording(m, path, std::move(ended)));
    if (!r->gif_.open(path, error)) return nullptr;
    // The machine does not keep the recording alive: whoever started it does.
    std::weak_ptr<GifRecording> weak = r;
    // Must stay the last watcher added until the end of start(), which calls it through back() for
    // the first frame.
    m.screen_watchers.push_back([weak](const Screen& screen, uint64_t at_ns) {
        const auto self = weak.lock();
        if (!self || self->stopped_) return;
        std::string why;
        if (!self->gif_.watch(screen, at_ns, why)) {
            self->stopped_ = true;
            std::string ignored;
            // The file is still finished, but ended_ is told why the frame failed, not what
            // finish() says.
            self->gif_.finish(at_ns, ignored);
            if (self->ended_) self->ended_(false, why);
        }
    });
    m.graphics_closing.push_back([weak](const Screen&) {
        if (const auto self = weak.lock()) self->stop();
    });
    m.shutdown_hooks.push_back([weak] {
        if (const auto self = weak.lock()) self->stop();
    });
    // What shows now is the first frame.
    if (m.screen.active()) m.screen_watchers.back()(m.screen, m.timeline_ns());
    return r;
}

void GifRecording::stop()
{
    if (stopped_) return;
    end(machine_.timeline_ns());
}

void GifRecording::end(uint64_t at_ns)
{
    // Set before ended_ is called, so that a stop() made from there returns at once.
    stopped_ = true;
    if (machine_.screen.active()) {  // what shows at the end, in case no wait has seen it
        std::string error;
        if (!gif_.watch(machine_.screen, at_ns, error)) {
            std::string ignored;
            gif_.finish(at_ns, ignored);
            if (ended_) ended_(false, error);
            return;
        }
    }
    std::string error;
    const bool ok = gif_.finish(at_ns, error);
    if (ended_) ended_(ok, error);
}

}  // namespace pc
