// SPDX-License-Identifier: MIT
// The bare music player of player_bench: the least the game's music can cost on the same
// path. SDL_mixer's device at the game's buffer on that path, FRAMES of 44.1 kHz stereo, with
// FluidSynth rendering the tune straight into each buffer on the mixer's music hook, the tune
// going round, for MS milliseconds:
//   bare_mixer_player SOUNDFONT TUNE MS FRAMES
// The synthesizer is set as the game's is where that leaves the music the same: no chorus,
// which the tunes do not use, and no reset where the tune goes round.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int rate = 44100;
constexpr int channels = 2;

void render(void* synth, Uint8* stream, int bytes) {
    const int frames = bytes / int(sizeof(int16_t)) / channels;
    fluid_synth_write_s16(static_cast<fluid_synth_t*>(synth), frames, stream, 0, 2, stream, 1, 2);
}

}  // namespace

int main(int argc, char* argv[]) {
    const int bufferFrames = argc == 5 ? std::atoi(argv[4]) : 0;
    if (argc != 5 || bufferFrames <= 0 || bufferFrames > 65535) {
        std::fprintf(stderr, "usage: bare_mixer_player SOUNDFONT TUNE MS FRAMES\n");
        return 2;
    }
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "player.reset-synth", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = new_fluid_player(synth);
    if (fluid_synth_sfload(synth, argv[1], 1) == FLUID_FAILED ||
        fluid_player_add(player, argv[2]) != FLUID_OK) {
        std::fprintf(stderr, "bare_mixer_player: cannot load %s with %s\n", argv[2], argv[1]);
        return 1;
    }
    fluid_player_set_loop(player, -1);
    fluid_player_play(player);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(rate, AUDIO_S16SYS, channels, bufferFrames, nullptr, 0) != 0) {
        std::fprintf(stderr, "bare_mixer_player: cannot open the audio device: %s\n",
                     SDL_GetError());
        return 1;
    }
    Mix_HookMusic(&render, synth);
    SDL_Delay(Uint32(std::atoi(argv[3])));
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_Quit();
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return 0;
}
