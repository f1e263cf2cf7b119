// SPDX-License-Identifier: MIT
#include "ui/WaylandTitleBars.h"

#include <wayland-client.h>

#include <cstring>

namespace {

// Finds out who draws title bars by listening, on a short-lived connection, to the globals the
// compositor announces; data points to the answer held in askWaylandCompositor.
void noteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (!std::strcmp(interface, "zxdg_decoration_manager_v1"))
        *static_cast<WaylandTitleBars*>(data) = WaylandTitleBars::compositors;
}

void noteGlobalGone(void*, wl_registry*, uint32_t) {}

}  // namespace

WaylandTitleBars askWaylandCompositor() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return WaylandTitleBars::noAnswer;
    auto titleBars = WaylandTitleBars::programs;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener{noteGlobal, noteGlobalGone};
    wl_registry_add_listener(registry, &listener, &titleBars);
    // The round trip returns once the announced globals have reached noteGlobal, so the answer is
    // settled here; a failure overrides it.
    if (wl_display_roundtrip(display) < 0) titleBars = WaylandTitleBars::noAnswer;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return titleBars;
}
