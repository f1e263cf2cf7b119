// SPDX-License-Identifier: MIT
#pragma once

#include <string>

struct CounterTexts;

// The periods of the two timers the rules run on.
inline constexpr int movementTickMs = 12;  // Timer2
inline constexpr int clockTickMs = 100;    // Timer1

// Command3's caption, the same whether a game runs or not.
inline constexpr const char* newButtonCaption = "New (F2)";

// What the rules ask of the main window, and nothing more.
class RaceWindow {
public:
    virtual ~RaceWindow() = default;

    virtual void setMovementTickEnabled(bool enabled) = 0;             // Timer2
    virtual void setClockTickEnabled(bool enabled) = 0;                // Timer1
    virtual void setBannerVisible(bool visible) = 0;                   // Label3
    virtual void setNewButtonCaption(const std::string& caption) = 0;  // Command3
    virtual void setShipVisible(bool visible) = 0;                     // Shape2
    virtual void focusPanel() = 0;                                     // Picture1
    virtual void showHighScores() = 0;                                 // Form4
    virtual void showCounters(const CounterTexts& texts) = 0;
};
