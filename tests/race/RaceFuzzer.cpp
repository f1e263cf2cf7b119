// SPDX-License-Identifier: MIT
// libFuzzer's entry point: the input bytes become play events, which run on a
// fresh race under every rule the property test checks. A broken rule prints
// the shrunk sequence and aborts, so libFuzzer keeps the input (CTest's run
// puts it in build/tests/race/fuzz-crashes/); replay it with
//   build/bin/race_fuzzer build/tests/race/fuzz-crashes/crash-<hash>
#include "RandomPlay.h"
#include "race/KeyCodes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// One byte is one event, except for a run of clock ticks and a key with a code
// of its own:
//   0x00-0x7f  movement tick
//   0x80-0x8f  clock tick
//   0x90-0x93  New (F2) button
//   0x94-0xef  one of the six keys with a rule
//   0xf0-0xfb  10 to 120 clock ticks in a row, so that a short input can run
//              a game to its time-out, 601 clock ticks after the start
//   0xfc-0xff  a key whose code is the next two bytes, little-endian
// The movement tick comes eight times as often as the clock, so no game sees
// 1000 clock ticks (100 s) without a movement tick; clock ticks past that are
// dropped, or the clock would count down past the end of its 16 bits.
PlayEvents eventsFrom(const uint8_t* data, size_t size) {
    static constexpr std::array<int16_t, 6> ruleKeys{KeyCode::Space, KeyCode::Left, KeyCode::Up,
                                                     KeyCode::Right, KeyCode::Down, KeyCode::F2};
    constexpr int mostClocksWithoutTick = 1000;
    PlayEvents events;
    int clocksWithoutTick = 0;
    const auto addClocks = [&](int n) {
        n = std::min(n, mostClocksWithoutTick - clocksWithoutTick);
        events.insert(events.end(), n, PlayEvent::clock());
        clocksWithoutTick += n;
    };
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b < 0x80) {
            events.push_back(PlayEvent::tick());
            clocksWithoutTick = 0;
        } else if (b < 0x90) {
            addClocks(1);
        } else if (b < 0x94) {
            events.push_back(PlayEvent::toggle());
        } else if (b < 0xf0) {
            events.push_back(PlayEvent::keyDown(ruleKeys[(b - 0x94) % ruleKeys.size()]));
        } else if (b < 0xfc) {
            addClocks(10 * (b - 0xef));
        } else if (i + 2 < size) {
            events.push_back(PlayEvent::keyDown(int16_t(data[i + 1] | data[i + 2] << 8)));
            i += 2;
        }
    }
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PlayEvents events = eventsFrom(data, size);
    RulesChecker checker;
    for (const PlayEvent& e : events) {
        if (const auto broken = checker.run(e)) {
            std::fprintf(stderr, "%s\n", reportShrunk(events, *broken).c_str());
            std::abort();
        }
    }
    return 0;
}
