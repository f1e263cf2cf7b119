// SPDX-License-Identifier: MIT
#pragma once

#include "Recording.h"
#include "sound/Sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A test of the real players: a sounds directory of its own in a fresh temporary
// folder, SDL's disk driver recording the mixer into that folder, and stderr captured,
// so tests can run side by side.
class SoundTest : public testing::Test {
protected:
    SoundTest();
    ~SoundTest() override;

public:
    struct Folders {
        std::filesystem::path root;
        std::filesystem::path sounds;
    };

protected:
    Folders folders() const { return {root_, sounds_}; }

    // Opens the output and makes both players.
    void open(SoundSettings settings);
    void open() { open(settings()); }
    SoundSettings settings() const;
    // Ends the players and the output, and returns what was played.
    Recording finish();
    // The lines the sound wrote to stderr, after finish(), without the disk driver's
    // own notices.
    std::vector<std::string> warnings() const { return warnings_; }

    void writeSound(const std::string& name, const std::vector<uint8_t>& bytes);
    static void wait(double seconds);
    // Waits until the disk driver has written this much more, however fast it writes.
    void waitForRecording(double seconds) const;

    std::filesystem::path root_;
    std::filesystem::path sounds_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<SoundPlayer> music_;
    std::unique_ptr<SoundPlayer> effect_;

private:
    int savedStderr_ = -1;
    std::vector<std::string> warnings_;
};

// A tune of one long flute note of this key, to tell tunes apart by pitch.
std::vector<uint8_t> heldNote(int key, double seconds);

// Two notes that are no harmonics of each other: 220 Hz and 740 Hz.
constexpr int lowKey = 57;
constexpr int highKey = 78;

struct Heard {
    char note;     // 'L' or 'H', whichever of the two sounds louder
    double other;  // the level of the other note beside it, as a share
};
// The two notes as heard in each tenth of a second that is not silent.
std::vector<Heard> notesOf(const Recording& recording);
// The tunes in the order they were heard, one letter for each stretch.
std::string tunesOf(const std::vector<Heard>& heard);
