// SPDX-License-Identifier: MIT
#pragma once

#include "sound/SoundPlayer.h"

#include <string>
#include <vector>

// A player that writes each call into a shared log, "music.SetFile sailor.mid",
// so tests can check the order of effects across the window and both players.
class RecordingPlayer : public SoundPlayer {
public:
    RecordingPlayer(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}

    void SetVolume(int32_t volume) override {
        volume_ = volume;
        record("SetVolume " + std::to_string(volume));
    }
    void SetFile(const std::string& fileName) override {
        file_ = fileName;
        record("SetFile " + fileName);
    }
    void StartPlayback() override {
        playing_ = true;
        ++starts_;
        record("StartPlayback");
    }
    void StopPlayback() override {
        playing_ = false;
        record("StopPlayback");
    }

    const std::string& file() const { return file_; }
    int32_t volume() const { return volume_; }
    bool playing() const { return playing_; }
    int starts() const { return starts_; }

private:
    void record(const std::string& call) { log_.push_back(name_ + "." + call); }

    std::string name_;
    std::vector<std::string>& log_;
    std::string file_;
    int32_t volume_ = 0;
    bool playing_ = false;
    int starts_ = 0;
};
