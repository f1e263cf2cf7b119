// SPDX-License-Identifier: MIT
// libFuzzer's entry point for the reader of the music files, which a player can replace:
// any bytes are read to a fault or a summary, under the sanitizers; what the game accepts,
// FluidSynth's player then plays from its start, where a file it cannot read makes it
// spin and the run time out.
#include "support/MidiSummary.h"

#include <fluidsynth.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

fluid_synth_t* synth = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    // No SoundFont: the player reads and plays the tune all the same, only silently.
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setint(settings, "player.reset-synth", 0);
    synth = new_fluid_synth(settings);
    if (!synth) {
        std::fprintf(stderr, "cannot make FluidSynth's synthesizer\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MidiReading reading = readMidi({data, size});
    if (reading.fault) return 0;
    // A playable file has a bar, and lasts some time.
    if (reading.summary.ticksPerBar == 0 || !(reading.summary.seconds > 0)) std::abort();
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add_mem(player, data, size);
    fluid_player_set_loop(player, -1);
    fluid_player_play(player);
    // The first buffers, as the game's audio thread renders them.
    std::vector<int16_t> frames(2 * 4096);
    for (int i = 0; i < 4; ++i)
        fluid_synth_write_s16(synth, 4096, frames.data(), 0, 2, frames.data(), 1, 2);
    if (fluid_player_get_status(player) == FLUID_PLAYER_DONE) std::abort();
    delete_fluid_player(player);
    fluid_synth_system_reset(synth);
    return 0;
}
