// SPDX-License-Identifier: MIT
// libFuzzer's entry point for the SoundFont, as the music takes it: the check of its first
// bytes, then FluidSynth's loading of the whole file, read from memory.
#include "sound/SoundFileChecks.h"

#include <fluidsynth.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

// Hands the fuzzer's bytes to FluidSynth as if they were a SoundFont file on disk. Each run points
// this span at its bytes, and openInput copies the span into a Reading, the handle through which
// the other callbacks read, seek and tell until closeInput deletes it. The synthesizer and its
// loader are made once, before the first run, and serve all the runs.
std::span<const uint8_t> input;

struct Reading {
    std::span<const uint8_t> bytes;
    fluid_long_long_t at = 0;
};

Reading* reading(void* handle) { return static_cast<Reading*>(handle); }

void* openInput(const char*) { return new Reading{input}; }

int readInput(void* buffer, fluid_long_long_t count, void* handle) {
    Reading& r = *reading(handle);
    // Compared with what is left, so that no sum can overflow; at stays between 0 and the size.
    // With 100 bytes and at 90, a read of 20 fails, copies nothing and leaves the position alone.
    if (count < 0 || count > fluid_long_long_t(r.bytes.size()) - r.at) return FLUID_FAILED;
    std::memcpy(buffer, r.bytes.data() + r.at, std::size_t(count));
    r.at += count;
    return FLUID_OK;
}

int seekInput(void* handle, fluid_long_long_t offset, int origin) {
    Reading& r = *reading(handle);
    const auto size = fluid_long_long_t(r.bytes.size());
    const fluid_long_long_t to = origin == SEEK_SET   ? offset
                                 : origin == SEEK_CUR ? r.at + offset
                                                      : size + offset;
    // The size itself is a valid position, as loaders seek to the end to learn a file's length.
    // From the end, an offset of -8 in 100 bytes leads to 92.
    if (to < 0 || to > size) return FLUID_FAILED;
    r.at = to;
    return FLUID_OK;
}

fluid_long_long_t tellInput(void* handle) { return reading(handle)->at; }

int closeInput(void* handle) {
    delete reading(handle);
    return FLUID_OK;
}

fluid_synth_t* synth = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // FluidSynth would otherwise log its complaints about malformed input on run after run.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    synth = new_fluid_synth(settings);
    fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
    if (!synth || !loader ||
        fluid_sfloader_set_callbacks(loader, openInput, readInput, seekInput, tellInput,
                                     closeInput) != FLUID_OK) {
        std::fprintf(stderr, "cannot make FluidSynth's SoundFont loader\n");
        std::exit(1);
    }
    // Tried before FluidSynth's own loaders, which look for the name on disk and find nothing.
    fluid_synth_add_sfloader(synth, loader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    input = {data, size};
    // first() must not be asked for more bytes than there are, so a shorter input is checked
    // whole.
    if (soundFontFault(input.first(std::min(size, soundFontHeaderSize)))) return 0;
    // The name only has to be passed along: openInput ignores it and opens the current input.
    const int id = fluid_synth_sfload(synth, "fuzz-input.sf2", 0);
    // Unloaded after each run, so that fonts do not pile up in the shared synthesizer.
    if (id != FLUID_FAILED) fluid_synth_sfunload(synth, id, 0);
    return 0;
}
