// SPDX-License-Identifier: MIT
#include "XKeys.h"

#include "Measures.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

// The bench's X client, made by the constructor and owned by XKeys through x_. The opcode is given
// by the server at run time, and press() needs it to tell XInput's events from those of other
// extensions.
struct XKeys::Connection {
    Display* display = nullptr;
    int xinputOpcode = 0;
};

XKeys::XKeys() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fault_ = "cannot open the X display";
        return;
    }
    // Stored before the extensions are checked, so that the destructor closes the display after a
    // failed check too.
    x_ = new Connection{display};
    int event = 0, error = 0, major = 2, minor = 2;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fault_ = "the X server has no XTEST";
        return;
    }
    // XTestQueryExtension has overwritten both with the server's XTEST version, while
    // XIQueryVersion reads them as the XInput version this client asks for.
    major = 2;
    minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &x_->xinputOpcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        fault_ = "the X server has no XInput 2";
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    // Waits until the server has taken the selection, so the first press cannot come before it;
    // False keeps queued events.
    XSync(display, False);
}

XKeys::~XKeys() {
    if (x_) XCloseDisplay(x_->display);
    delete x_;
}

std::optional<XKeys::Press> XKeys::press(const std::string& keysym) {
    if (!fault_.empty()) return std::nullopt;
    Display* display = x_->display;
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    // No key of the current keyboard layout gives this keysym.
    if (code == 0) return std::nullopt;
    Press press;
    press.sentNs = bench::nowNs();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    std::optional<Press> seen;
    const int64_t deadline = press.sentNs + 1'000'000'000;
    while (!seen && bench::nowNs() < deadline) {
        // XNextEvent would block with no time limit. Polling the connection for at most 50 ms at a
        // time lets the loop look at its deadline again.
        if (!XPending(display)) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        // The order matters: XGetEventData is asked last, for XInput events alone, and what it
        // fetches is freed at the end of the loop body.
        if (cookie->type != GenericEvent || cookie->extension != x_->xinputOpcode ||
            !XGetEventData(display, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            // Other keys may be pressed meanwhile; for a raw key event, detail is the keycode.
            if (raw->detail == code) {
                press.serverMs = uint32_t(raw->time);
                press.seenNs = bench::nowNs();
                seen = press;
            }
        }
        XFreeEventData(display, cookie);
    }
    // Released even when no event was seen, as the server would otherwise hold the key down and
    // repeat it.
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    return seen;
}
