// SPDX-License-Identifier: MIT
// libFuzzer's entry point for the reader of the music files, which a player can replace:
// any bytes are read to a fault or a summary, under the sanitizers.
#include "support/MidiSummary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MidiReading reading = readMidi({data, size});
    // A playable file has a bar, and lasts some time.
    if (!reading.fault && (reading.summary.ticksPerBar == 0 || !(reading.summary.seconds > 0)))
        std::abort();
    return 0;
}
