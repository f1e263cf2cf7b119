// SPDX-License-Identifier: MIT
// libFuzzer's entry point for the cry's file, as the sound output takes it: the checks, then
// SDL's decoding and its conversion into the mixer's format, with no device open.
#include "sound/Sound.h"
#include "sound/SoundFileChecks.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> samples;
    // A short cry stays short once converted: two bytes a sample, two channels.
    constexpr double longest = longestCrySeconds * outputRate * outputChannels * 2;
    if (!decodeCry({data, size}, samples) && double(samples.size()) > longest + 64) std::abort();
    // SDL keeps its last error for the thread, which LeakSanitizer would report.
    SDL_TLSCleanup();
    return 0;
}
