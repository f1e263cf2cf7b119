// SPDX-License-Identifier: MIT
// libFuzzer's entry point for the cry's file, as the sound output takes it: the check of its
// first bytes, then SDL_mixer's decoding into the mixer's format, on SDL's dummy device.
#include "sound/PlayerInputs.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The output's own rate and layout, so the decoded sound is converted as in the game.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 512, nullptr, 0) != 0) {
        std::fprintf(stderr, "cannot open SDL's dummy audio device: %s\n", SDL_GetError());
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (wavFault({data, size})) return 0;
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, int(size)), 1))
        Mix_FreeChunk(chunk);
    return 0;
}
