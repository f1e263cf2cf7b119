// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// One of the game's two sound players: the music player and the effect player.
// The rules only ever call these four operations and never read a result back.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Hundredths of a decibel: 0 is full volume, -10000 is silent.
    virtual void SetVolume(int32_t volume) = 0;
    // A bare file name such as "sailor.mid"; the next StartPlayback plays it.
    virtual void SetFile(const std::string& fileName) = 0;
    virtual void StartPlayback() = 0;
    virtual void StopPlayback() = 0;
};
