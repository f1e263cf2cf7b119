// SPDX-License-Identifier: MIT
#include "sound/MidiSynth.h"

#include "sound/PlayerInputs.h"

#include <glib.h>
#include <omp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

// FluidSynth's own default of 0.2 is quiet beside the cry; at 1.0 the game's tunes
// stay clear of clipping and sound about as loud as SDL_mixer's own MIDI music.
constexpr double fullGain = 1.0;

// Long enough that a stop makes no click, short enough that it sounds like a stop.
constexpr double fadeSeconds = 0.008;

// Silence as FluidSynth writes it: its dither leaves a step of one at most.
bool quiet(std::span<const int16_t> samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) <= 1; });
}

// Loading TimGM6mb takes FluidSynth 13 MiB of address space beyond the program's
// (bench/README.md); it does not check every allocation on the way and crashes when
// `ulimit -v` leaves too little, so the load goes ahead only with room to spare.
constexpr std::size_t soundFontRoom = 32u << 20;

std::optional<std::string> soundFontFault(const std::filesystem::path& path) {
    const FileBytes start = readRegularFile(path, soundFontHeaderSize);
    if (start.fault) return start.fault;
    return ::soundFontFault(start.bytes);
}

std::optional<std::string> addressSpaceFault(const std::filesystem::path& soundFont) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    std::size_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    std::error_code error;
    const std::size_t needed = pages * std::size_t(sysconf(_SC_PAGESIZE)) + soundFontRoom +
                               2 * std::filesystem::file_size(soundFont, error);
    if (needed <= limit.rlim_cur) return std::nullopt;
    return "loading it needs about " +
           std::to_string((needed - limit.rlim_cur + (1 << 20) - 1) >> 20) +
           " MiB more address space than the limit allows (ulimit -v)";
}

}  // namespace

MidiSynth::MidiSynth(const std::filesystem::path& soundFont, int sampleRate)
    : sampleRate_(sampleRate),
      fade_(std::size_t(2 * sampleRate * fadeSeconds)),
      fadeAt_(int(fade_.size() / 2)) {
    // FluidSynth writes its errors to stderr itself; the faults that matter are told
    // once by the sound's own warnings instead.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
    // FluidSynth loads the SoundFont's samples in an OpenMP loop, by default on a thread
    // per core that spins on after the loop; one thread loads TimGM6mb sooner on a
    // fraction of the CPU time, and leaves every other core to the game's own start
    // (bench/README.md).
    omp_set_num_threads(1);
    settings_.reset(new_fluid_settings());
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", sampleRate);
    // The tunes send nothing to the chorus (they set no controller 93), so its unit would
    // only work on silence: without it the music is the same to the sample, and rendering
    // it costs less (bench/README.md).
    fluid_settings_setint(settings_.get(), "synth.chorus.active", 0);
    // By default the player resets the synthesizer each time the tune goes round, which
    // cuts the last notes' release short and clicks at the seam. The tunes set their own
    // programs at their start, and play() resets the synthesizer before a new tune.
    fluid_settings_setint(settings_.get(), "player.reset-synth", 0);
    fault_ = soundFontFault(soundFont);
    if (!fault_) fault_ = addressSpaceFault(soundFont);
    if (fault_) return;
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_) {
        fault_ = "FluidSynth cannot make a synthesizer";
    } else if (!loadSoundFont(soundFont)) {
        fault_ = "the file is damaged";
    } else {
        setGain(1);
    }
}

// A damaged SoundFont makes libinstpatch, which reads it for FluidSynth, write its own
// lines through GLib's log without a domain; the sound's one warning says it instead.
bool MidiSynth::loadSoundFont(const std::filesystem::path& soundFont) {
    const auto levels = GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    const guint quiet = g_log_set_handler(
        nullptr, levels, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    const bool loaded = fluid_synth_sfload(synth_.get(), soundFont.c_str(), 1) != FLUID_FAILED;
    g_log_remove_handler(nullptr, quiet);
    return loaded;
}

// The player goes before the synthesizer it plays on.
MidiSynth::~MidiSynth() { player_.reset(); }

void MidiSynth::play(std::span<const uint8_t> song) {
    if (fault_) return;
    fadeOut();
    silence();
    player_.reset(new_fluid_player(synth_.get()));
    if (!player_ || fluid_player_add_mem(player_.get(), song.data(), song.size()) != FLUID_OK) {
        player_.reset();
        return;
    }
    fluid_player_set_loop(player_.get(), -1);
    fluid_player_play(player_.get());
    std::lock_guard lock(renderMutex_);
    playing_ = true;
}

void MidiSynth::stop() {
    if (fault_) return;
    fadeOut();
    silence();
}

void MidiSynth::setGain(double amplitude) {
    if (fault_) return;
    fluid_synth_set_gain(synth_.get(), float(fullGain * amplitude));
}

bool MidiSynth::fadePlayed() {
    std::lock_guard lock(renderMutex_);
    return fadeAt_ == int(fade_.size() / 2);
}

void MidiSynth::render(int16_t* frames, int frameCount) {
    std::lock_guard lock(renderMutex_);
    if (playing_) fluid_synth_write_s16(synth_.get(), frameCount, frames, 0, 2, frames, 1, 2);
    // Over the start of the next tune, if it has begun.
    const int count = std::min(frameCount, int(fade_.size() / 2) - fadeAt_);
    for (int i = 0; i < 2 * count; ++i) {
        frames[i] = int16_t(
            std::clamp(frames[i] + fade_[std::size_t(2 * fadeAt_ + i)], INT16_MIN, INT16_MAX));
    }
    fadeAt_ += count;
}

// The fade goes on from where the audio thread left the tune, and it plays at the start
// of its next buffer. A fade that has not played yet means nothing has been heard since,
// so there is nothing to fade.
void MidiSynth::fadeOut() {
    std::lock_guard lock(renderMutex_);
    const int frames = int(fade_.size() / 2);
    if (playing_ && fadeAt_ == frames) {
        fluid_synth_write_s16(synth_.get(), frames, fade_.data(), 0, 2, fade_.data(), 1, 2);
        for (int i = 0; i < frames; ++i) {
            // A half cosine, from one to zero at the frame after the last.
            const double gain = 0.5 * (1 + std::cos(std::numbers::pi * (i + 1) / frames));
            for (int channel = 0; channel < 2; ++channel) {
                auto& sample = fade_[std::size_t(2 * i + channel)];
                sample = int16_t(std::lround(sample * gain));
            }
        }
        fadeAt_ = 0;
    }
    playing_ = false;
}

// FluidSynth carries out the ending of notes and the reset of its reverb only when it
// next renders, and nothing renders while the music is stopped: without this the end of
// the old tune would be heard at the start of the next. So the synthesizer renders here,
// unheard, until it is silent; one block of 256 frames is usually enough.
void MidiSynth::silence() {
    player_.reset();
    fluid_synth_all_sounds_off(synth_.get(), -1);
    // Ends the notes and resets programs, controllers and the reverb, as a song expects.
    fluid_synth_system_reset(synth_.get());
    constexpr int block = 256;
    int16_t unheard[2 * block];
    for (int frames = 0; frames < 2 * sampleRate_; frames += block) {
        fluid_synth_write_s16(synth_.get(), block, unheard, 0, 2, unheard, 1, 2);
        if (fluid_synth_get_active_voice_count(synth_.get()) == 0 && quiet(unheard)) return;
    }
}
