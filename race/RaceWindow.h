// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The counter labels of the side panel, as the clock writes them.
struct CounterTexts {
    std::string time;  // Label1
    std::string laps;  // Label2
    std::string ars;   // Label4

    bool operator==(const CounterTexts&) const = default;
};

// What the rules ask of the main window, and nothing more.
class RaceWindow {
public:
    virtual ~RaceWindow() = default;

    virtual void setMovementTickEnabled(bool enabled) = 0;             // Timer2, 12 ms
    virtual void setClockTickEnabled(bool enabled) = 0;                // Timer1, 100 ms
    virtual void setBannerVisible(bool visible) = 0;                   // Label3
    virtual void setNewButtonCaption(const std::string& caption) = 0;  // Command3
    virtual void setShipVisible(bool visible) = 0;                     // Shape2
    virtual void focusPanel() = 0;                                     // Picture1
    virtual void showHighScores() = 0;                                 // Form4
    virtual void showCounters(const CounterTexts& texts) = 0;
};
