// SPDX-License-Identifier: MIT
#pragma once

#include "race/CounterTexts.h"
#include "race/RaceState.h"
#include "race/RaceWindow.h"

#include <functional>
#include <string>
#include <vector>

// Keeps what the rules last told the window and logs each call beside the
// players' calls.
class FakeWindow : public RaceWindow {
public:
    // Only a reference is kept, so the log must outlive the window. Handing the same log to the
    // players puts all calls into one sequence that shows their order.
    explicit FakeWindow(std::vector<std::string>& log) : log_(log) {}

    // The flag holds just the latest value, while the log also shows repeated calls and their
    // order.
    void setMovementTickEnabled(bool on) override {
        movementTick = on;
        log_.push_back(std::string("window.movementTick ") + (on ? "on" : "off"));
    }
    void setClockTickEnabled(bool on) override {
        clockTick = on;
        log_.push_back(std::string("window.clockTick ") + (on ? "on" : "off"));
    }
    void setBannerVisible(bool on) override {
        banner = on;
        log_.push_back(std::string("window.banner ") + (on ? "shown" : "hidden"));
    }
    void setNewButtonCaption(const std::string& text) override {
        caption = text;
        log_.push_back("window.caption " + text);
    }
    void setShipVisible(bool on) override {
        ship = on;
        log_.push_back(std::string("window.ship ") + (on ? "shown" : "hidden"));
    }
    void focusPanel() override { log_.push_back("window.focusPanel"); }
    // The entry is logged before the hook runs, so whatever the hook causes appears after it in
    // the log. The check is needed because calling an empty std::function throws.
    void showHighScores() override {
        log_.push_back("window.showHighScores");
        if (onHighScores) onHighScores();
    }
    // Counter updates leave no log entry, so tests read them from the field.
    void showCounters(const CounterTexts& texts) override { counters = texts; }

    // An expectation that matches one of these starting values also passes when the setter was
    // never called; the log tells the two apart.
    bool movementTick = false;
    bool clockTick = false;
    bool banner = true;
    bool ship = false;
    std::string caption;
    CounterTexts counters = countersOf(RaceState{});  // as the window starts
    std::function<void()> onHighScores;

private:
    std::vector<std::string>& log_;
};
