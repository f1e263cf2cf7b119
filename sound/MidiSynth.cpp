// SPDX-License-Identifier: MIT
#include "sound/MidiSynth.h"

#include "sound/Sound.h"
#include "sound/SoundFileChecks.h"

#include <dlfcn.h>
#include <glib.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

namespace {

// Long enough that a stop makes no click, short enough that it sounds like a stop.
constexpr double fadeSeconds = 0.008;
// Most of FluidSynth's cost comes with each call: at 4096 frames a buffer, 0.93 s ahead.
constexpr int buffersAhead = 10;
// Loading TimGM6mb takes 13 MiB of address space, and FluidSynth crashes where `ulimit -v`
// leaves too little, so it loads only with room to spare.
constexpr std::size_t soundFontRoom = 32u << 20;

// What FluidSynth made, holding the maker it relies on.
template <class Made, class Maker>
std::shared_ptr<Made> holding(Made* made, void (*free)(Made*), std::shared_ptr<Maker> maker) {
    if (!made) return nullptr;
    return {made, [free, maker = std::move(maker)](Made* m) { free(m); }};
}

// Interleaved stereo, as the output takes it.
void write(fluid_synth_t* synth, int16_t* frames, std::size_t samples) {
    fluid_synth_write_s16(synth, int(samples / 2), frames, 0, 2, frames, 1, 2);
}

std::optional<std::string> addressSpaceFault(const std::filesystem::path& soundFont) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    std::error_code error;
    const std::size_t needed = pages * std::size_t(sysconf(_SC_PAGESIZE)) + soundFontRoom +
                               2 * std::filesystem::file_size(soundFont, error);
    if (needed <= limit.rlim_cur) return std::nullopt;
    return "loading it needs about " +
           std::to_string((needed - limit.rlim_cur + (1 << 20) - 1) >> 20) +
           " MiB more address space than the limit allows (ulimit -v)";
}

// FluidSynth loads the samples in an OpenMP loop, by default on a spinning thread per core;
// one is sooner, and a process limit may leave room for no more. OMP_NUM_THREADS would be
// read too late, as Qt's hashing library loads OpenMP before main. libinstpatch logs what it
// finds damaged through GLib; the sound's warning says it.
bool loadSoundFont(fluid_synth_t* synth, const std::filesystem::path& soundFont) {
    if (void* openMp = dlopen("libgomp.so.1", RTLD_NOW | RTLD_NOLOAD)) {
        if (void* set = dlsym(openMp, "omp_set_num_threads"))
            reinterpret_cast<void (*)(int)>(set)(1);
        dlclose(openMp);
    }
    const auto levels = GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    const guint quiet = g_log_set_handler(
        nullptr, levels, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    const bool loaded = fluid_synth_sfload(synth, soundFont.c_str(), 1) != FLUID_FAILED;
    g_log_remove_handler(nullptr, quiet);
    // The load leaves about 2.6 MiB freed in this thread's arena, which glibc keeps.
    malloc_trim(0);
    return loaded;
}

}  // namespace

MidiSynth::MidiSynth(const std::filesystem::path& soundFont)
    : fade_(std::size_t(2 * outputRate * fadeSeconds)), fadeAt_(fade_.size()) {
    // The sound's warnings tell the faults that matter, once.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    auto settings = holding(new_fluid_settings(), delete_fluid_settings, std::shared_ptr<void>());
    fluid_settings_setnum(settings.get(), "synth.sample-rate", outputRate);
    // The tunes send nothing to the chorus, so without it they sound the same, for less.
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    // FluidSynth's default of 0.2 is quiet beside the cry; 1.0 is about as loud as SDL_mixer's
    // MIDI music, and clear of clipping.
    fluid_settings_setnum(settings.get(), "synth.gain", 1.0);
    // A reset at the seam would cut the last notes' release short and click; the tunes set
    // their programs, and stop() resets before a new one.
    fluid_settings_setint(settings.get(), "player.reset-synth", 0);
    const FileBytes start = readRegularFile(soundFont, soundFontHeaderSize);
    fault_ = start.fault ? start.fault : soundFontFault(start.bytes);
    if (!fault_) fault_ = addressSpaceFault(soundFont);
    if (fault_) return;
    synth_ = holding(new_fluid_synth(settings.get()), delete_fluid_synth, settings);
    if (!synth_ || !loadSoundFont(synth_.get(), soundFont))
        fault_ = synth_ ? "the file is damaged" : "FluidSynth cannot make a synthesizer";
}

void MidiSynth::play(std::span<const uint8_t> song) {
    stop();
    player_ = holding(new_fluid_player(synth_.get()), delete_fluid_player, synth_);
    if (!player_ || fluid_player_add_mem(player_.get(), song.data(), song.size()) != FLUID_OK)
        return player_.reset();
    fluid_player_set_loop(player_.get(), -1);
    fluid_player_play(player_.get());
    std::lock_guard lock(renderMutex_);
    playing_ = true;
}

// The fade is the next milliseconds rendered ahead; one not yet played means nothing was heard
// since. FluidSynth ends the notes and the reverb only as it renders, so it renders unheard
// until silent, or the next tune would start with the old one's end.
void MidiSynth::stop() {
    std::unique_lock lock(renderMutex_);
    if (playing_ && fadeAt_ == fade_.size()) {
        const std::size_t ahead = std::min(fade_.size(), ahead_.size() - aheadAt_);
        std::copy_n(ahead_.begin() + std::ptrdiff_t(aheadAt_), ahead, fade_.begin());
        write(synth_.get(), fade_.data() + ahead, fade_.size() - ahead);
        const double frames = double(fade_.size() / 2);
        for (std::size_t i = 0; i < fade_.size(); ++i) {
            // A half cosine, from one to zero at the frame after the last.
            const double ramp = 0.5 * (1 + std::cos(std::numbers::pi * double(i / 2 + 1) / frames));
            fade_[i] = int16_t(std::lround(fade_[i] * ramp * gain_ / 256));
        }
        fadeAt_ = 0;
    }
    ahead_.clear();
    aheadAt_ = 0;
    playing_ = false;
    lock.unlock();
    player_.reset();
    fluid_synth_all_sounds_off(synth_.get(), -1);
    // Ends the notes and resets programs, controllers and the reverb, as a song expects.
    fluid_synth_system_reset(synth_.get());
    int16_t unheard[512];
    for (int frames = 0; frames < 2 * outputRate; frames += 256) {
        write(synth_.get(), unheard, 512);
        // Silence as FluidSynth writes it: its dither leaves a step of one at most.
        if (fluid_synth_get_active_voice_count(synth_.get()) == 0 &&
            std::ranges::all_of(unheard, [](int16_t s) { return std::abs(s) <= 1; }))
            return;
    }
}

void MidiSynth::setGain(double amplitude) { gain_ = int(std::lround(amplitude * 256)); }

bool MidiSynth::sounding() {
    std::lock_guard lock(renderMutex_);
    return playing_ || fadeAt_ < fade_.size();
}

void MidiSynth::render(int16_t* frames, int frameCount) {
    std::lock_guard lock(renderMutex_);
    const int gain = gain_;
    for (int i = 0; i < 2 * frameCount; ++i) {
        // A tune FluidSynth gave up on renders silence, at the cost of silence.
        if (playing_ && aheadAt_ == ahead_.size())
            playing_ = fluid_player_get_status(player_.get()) != FLUID_PLAYER_DONE;
        if (playing_ && aheadAt_ == ahead_.size()) {
            // A tune's first block fills only this buffer, so its first sound is not late.
            ahead_.resize(2 * std::size_t(frameCount * (ahead_.empty() ? 1 : buffersAhead)));
            write(synth_.get(), ahead_.data(), ahead_.size());
            aheadAt_ = 0;
        }
        // The fade goes over the start of the next tune, if it has begun.
        const int sample = (playing_ ? (ahead_[aheadAt_++] * gain + 128) >> 8 : 0) +
                           (fadeAt_ < fade_.size() ? fade_[fadeAt_++] : 0);
        frames[i] = int16_t(std::clamp(sample, INT16_MIN, INT16_MAX));
    }
}
