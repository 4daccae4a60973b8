/*
 * Opens a private connection to the compositor, notes which globals it announces, gathers the
 * mode, scale and desktop size of its outputs, and closes the connection again. probe_wayland
 * drives two round trips: during the first, the registry callback sets flags and binds the
 * outputs; during the second, the output listeners fill in their numbers. The callbacks write
 * through raw pointers into one Probe on probe_wayland's stack, so they may run only while that
 * call is dispatching. Both trips draw on the same deadline.
 */
#include "pc/backends/sdl/wayland_probe.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace pc {
namespace {

// Held by unique_ptr because its address is handed to the listeners as their data: the vector may
// grow and move its pointers, but an Output itself must stay where it is.
struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    WaylandOutput said;
};

struct Probe {
    WaylandDesktop desktop;
    zxdg_output_manager_v1* xdg_outputs = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
};

const wl_output_listener kOutputListener = {
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) {},
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
            // An output may announce several modes; without this test the last one announced would
            // win, in use or not.
            if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
            auto* o = static_cast<Output*>(data);
            o->said.pixel_w = w;
            o->said.pixel_h = h;
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->said.scale = factor; },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position = [](void*, zxdg_output_v1*, int32_t, int32_t) {},
    .logical_size =
        [](void* data, zxdg_output_v1*, int32_t w, int32_t h) {
            auto* o = static_cast<Output*>(data);
            o->said.logical_w = w;
            o->said.logical_h = h;
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

// Called once for each global during dispatch. Most are only noted by name; just the outputs and
// the xdg output manager are bound, since they have to be questioned further. A bind never asks
// for a higher version than was announced, which would be a protocol error that ends the
// connection.
void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* probe = static_cast<Probe*>(data);
    WaylandDesktop& d = probe->desktop;
    const std::string_view what = interface;
    if (what == wl_seat_interface.name) d.seat = true;
    if (what == wl_shm_interface.name) d.shm = true;
    if (what == wl_compositor_interface.name) d.compositor = true;
    if (what == "xdg_wm_base") d.wm_base = true;
    if (what == "wp_viewporter") d.viewporter = true;
    if (what == "wp_fractional_scale_manager_v1") d.fractional_scale = true;
    if (what == wl_output_interface.name) {
        auto o = std::make_unique<Output>();
        // Version 2 has the scale; nothing later is needed here.
        o->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, version < 2 ? 1 : 2));
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        probe->outputs.push_back(std::move(o));
    }
    if (what == zxdg_output_manager_v1_interface.name)
        probe->xdg_outputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, version < 2 ? version : 2));
}

const wl_registry_listener kRegistryListener = {
    .global = global,
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// wl_display_roundtrip, with a time limit: a compositor that takes the connection but never
// answers (stopped, say) must not hold the program up.
bool roundtrip(wl_display* display, std::chrono::steady_clock::time_point deadline, std::string& error)
{
    // The callback writes to this local, so sync is destroyed on every way out of the function.
    bool done = false;
    wl_callback* sync = wl_display_sync(display);
    static const wl_callback_listener kDone = {
        .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
    };
    wl_callback_add_listener(sync, &kDone, &done);
    while (!done) {
        // Nonzero means events are already queued. They are dispatched first, and done is looked
        // at again before any poll, which could otherwise sleep on an answer that has already been
        // read.
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) break;
            continue;
        }
        // EAGAIN means only that the socket is full: what is left stays buffered and is flushed on
        // a later pass. After a successful prepare_read, each path must either read or cancel.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            break;
        }
        // Whole milliseconds, rounded towards zero: 0.7 ms left counts as 0 and ends the wait. The
        // test for 0 or less comes before poll, which would take a negative timeout as no limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display);
            error = "it does not answer";
            if (!done) wl_callback_destroy(sync);
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) break;
    }
    if (done) {
        wl_callback_destroy(sync);
        return true;
    }
    const int why = wl_display_get_error(display);
    error = std::string("the connection failed: ") + std::strerror(why != 0 ? why : EPIPE);
    wl_callback_destroy(sync);
    return false;
}

}  // namespace

// With neither seat nor wl_shm this gives "no seat (keyboard or pointer), no wl_shm (shared-memory
// buffers)".
std::string WaylandDesktop::missing() const
{
    std::string what;
    const auto add = [&](bool have, const char* name) {
        if (have) return;
        what += what.empty() ? "no " : ", no ";
        what += name;
    };
    add(seat, "seat (keyboard or pointer)");
    add(compositor, "wl_compositor");
    add(shm, "wl_shm (shared-memory buffers)");
    add(wm_base, "xdg_wm_base (desktop windows)");
    return what;
}

// A mode 2880 wide on a desktop width of 1920 gives 1.5. With no outputs, or no usable number from
// the first, the result is 1.
double WaylandDesktop::scale() const
{
    if (outputs.empty()) return 1;
    const WaylandOutput& o = outputs.front();
    if (o.logical_w > 0 && o.pixel_w > 0) return static_cast<double>(o.pixel_w) / o.logical_w;
    return o.scale > 0 ? o.scale : 1;
}

WaylandDesktop probe_wayland(const std::string& name, int timeout_ms)
{
    Probe probe;
    WaylandDesktop& d = probe.desktop;
    wl_display* display = wl_display_connect(name.c_str());
    if (display == nullptr) {
        d.error = std::string("cannot connect: ") + std::strerror(errno != 0 ? errno : ENOENT);
        return d;
    }
    // One limit for both trips: of 2000 ms, a first answer after 1500 leaves 500 for the second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &probe);
    // The first answer lists the globals; the second what the outputs say of themselves.
    bool answered = roundtrip(display, deadline, d.error);
    if (answered) {
        // Done after the first trip because the manager may be announced after the outputs.
        // Without a manager the logical sizes stay 0.
        for (auto& o : probe.outputs)
            if (probe.xdg_outputs != nullptr) {
                o->xdg = zxdg_output_manager_v1_get_xdg_output(probe.xdg_outputs, o->output);
                zxdg_output_v1_add_listener(o->xdg, &kXdgOutputListener, o.get());
            }
        answered = roundtrip(display, deadline, d.error);
    }
    // False also when only the second trip failed; the flags from the first are then still set, so
    // connected has to be checked as well as missing().
    d.connected = answered;
    // Kept in the order announced, which decides the output scale() uses. The proxies go before
    // the connection they belong to.
    for (auto& o : probe.outputs) {
        d.outputs.push_back(o->said);
        if (o->xdg != nullptr) zxdg_output_v1_destroy(o->xdg);
        wl_output_destroy(o->output);
    }
    if (probe.xdg_outputs != nullptr) zxdg_output_manager_v1_destroy(probe.xdg_outputs);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return d;
}

}  // namespace pc
