// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Keys pressed through the X server's XTEST extension, as a keyboard would, each with the
// time the server gave its key event: a bench's own X client selects the raw key events
// of every keyboard on the root window (XInput 2), which carry the server's time stamp.
class XKeys {
public:
    XKeys();
    ~XKeys();
    XKeys(const XKeys&) = delete;
    XKeys& operator=(const XKeys&) = delete;

    // Empty when the display, XTEST and XInput 2 are all there, otherwise what is missing.
    const std::string& fault() const { return fault_; }

    struct Press {
        uint32_t serverMs = 0;  // the event's time stamp, milliseconds of the server
        int64_t sentNs = 0;     // CLOCK_MONOTONIC just before the key went to the server
        int64_t seenNs = 0;     // CLOCK_MONOTONIC once its raw event came back
    };
    // Presses and releases the key of the keysym name ("space", "F2", "Left"), or none
    // when the server sent no event for it within a second.
    std::optional<Press> press(const std::string& keysym);

private:
    struct Connection;
    Connection* x_ = nullptr;
    std::string fault_;
};

// Xorg and Xvfb stamp events with milliseconds of CLOCK_MONOTONIC, cut to 32 bits; this
// is the press's stamp on that clock, in the middle of its millisecond, taken as the
// nearest such time to when the bench sent it.
inline int64_t serverStampNs(const XKeys::Press& press) {
    const int64_t sentMs = press.sentNs / 1'000'000;
    const int32_t ahead = int32_t(press.serverMs - uint32_t(sentMs));
    return (sentMs + ahead) * 1'000'000 + 500'000;
}
