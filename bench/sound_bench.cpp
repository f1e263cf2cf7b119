// SPDX-License-Identifier: MIT
// Figures of the sound players: what each call costs the caller's thread, how soon a
// started sound reaches the mixer, what the SoundFont costs, and the memory with music.
//   sound_bench [--soundfont FILE]
#include "sound/Sound.h"

#include <SDL_mixer.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void printFigures(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-34s p50 %8.4f ms   max %8.4f ms   (%zu calls)\n", what, ms[ms.size() / 2],
                ms.back(), ms.size());
}

std::vector<double> timeCalls(int count, const std::function<void(int)>& call) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        call(i);
        ms.push_back(millisecondsSince(start));
    }
    return ms;
}

// Files of our own for a tree without the game's sounds: two short tunes and a tone.
void writeFixtures(const fs::path& dir) {
    const auto midi = [](int key) {
        std::vector<uint8_t> track{0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xc0, 0x00};
        for (int step = 0; step < 8; ++step) {
            const auto note = uint8_t(key + std::array{0, 4, 7, 12, 7, 4, 0, -5}[step]);
            track.insert(track.end(), {0x00, 0x90, note, 90, 0x83, 0x60, 0x80, note, 0});
        }
        track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});
        std::vector<uint8_t> file{
            'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
            1,   0x01, 0xe0, 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
        file.insert(file.end(), track.begin(), track.end());
        return file;
    };
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write("sailor.mid", midi(60));
    write("pirate.mid", midi(67));
    constexpr int rate = 44100, frames = rate / 2;
    std::vector<uint8_t> wav{'R', 'I', 'F', 'F'};
    const auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) wav.push_back(uint8_t(v >> (8 * i)));
    };
    put(36 + 2 * frames, 4);
    for (char c : std::string("WAVEfmt ")) wav.push_back(uint8_t(c));
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(2 * rate, 4), put(2, 2), put(16, 2);
    for (char c : std::string("data")) wav.push_back(uint8_t(c));
    put(2 * frames, 4);
    for (int i = 0; i < frames; ++i) put(uint16_t(int16_t(i % 100 < 50 ? 8000 : -8000)), 2);
    write("Arg.wav", wav);
}

// The time at which the mixer first wrote a sound after the bench armed it.
std::atomic<bool> armed{false};
std::atomic<Clock::rep> heardAt{0};

void listen(void*, Uint8* stream, int bytes) {
    if (!armed.load()) return;
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    for (int i = 0; i < bytes / 2; ++i) {
        if (samples[i] != 0) {
            heardAt = Clock::now().time_since_epoch().count();
            armed = false;
            return;
        }
    }
}

// What a call costs the worker thread: a call queued behind it waits that long.
std::vector<double> workerTimes(Sound& sound, const std::function<void()>& prepare,
                                const std::function<void()>& call) {
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        prepare();
        sound.waitUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto start = Clock::now();
        call();
        sound.waitUntilIdle();
        ms.push_back(millisecondsSince(start));
    }
    return ms;
}

std::vector<double> firstSoundDelays(Sound& sound, SoundPlayer& player, int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        player.StopPlayback();
        sound.waitUntilIdle();
        // A pause that differs each time, so the starts fall at every point of a buffer.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 7 * i));
        armed = true;
        const auto start = Clock::now();
        player.StartPlayback();
        while (armed && millisecondsSince(start) < 2000) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (armed) continue;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::duration(heardAt.load()) -
                                                               start.time_since_epoch())
                         .count());
    }
    player.StopPlayback();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    SoundSettings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--soundfont") settings.soundFont = argv[i + 1];
    }
    // The bench needs no loudspeaker: SDL's dummy driver paces the mixer in real time.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path fixtures =
        fs::temp_directory_path() / ("sound_bench-" + std::to_string(getpid()));
    const bool gameFiles = fs::exists(settings.soundsDirectory / "sailor.mid") &&
                           fs::exists(settings.soundsDirectory / "pirate.mid") &&
                           fs::exists(settings.soundsDirectory / "Arg.wav");
    if (!gameFiles) {
        fs::create_directories(fixtures);
        writeFixtures(fixtures);
        settings.soundsDirectory = fixtures;
    }
    std::printf("sound_bench: %s files in %s\n", gameFiles ? "the game's" : "generated",
                settings.soundsDirectory.c_str());
    std::printf("  audio driver %s, SoundFont %s\n", std::getenv("SDL_AUDIODRIVER"),
                settings.soundFont.c_str());

    const double residentBefore = residentMiB();
    auto start = Clock::now();
    Sound sound(settings);
    auto music = sound.makeMusicPlayer();
    auto effect = sound.makeEffectPlayer();
    sound.waitUntilIdle();
    std::printf("  opening the output and loading the SoundFont: %.1f ms, +%.1f MiB resident\n",
                millisecondsSince(start), residentMiB() - residentBefore);
    Mix_SetPostMix(&listen, nullptr);

    music->SetVolume(-200);
    effect->SetVolume(-400);
    for (const char* name : {"sailor.mid", "pirate.mid"}) {
        start = Clock::now();
        music->SetFile(name);
        sound.waitUntilIdle();
        std::printf("  first SetFile(\"%s\") on the worker: %.3f ms\n", name,
                    millisecondsSince(start));
    }
    effect->SetFile("Arg.wav");
    sound.waitUntilIdle();

    std::printf("caller's thread, each call:\n");
    printFigures("music SetFile, alternating tunes", timeCalls(1000, [&](int i) {
                     music->SetFile(i % 2 ? "pirate.mid" : "sailor.mid");
                 }));
    sound.waitUntilIdle();
    music->SetFile("sailor.mid");
    printFigures("music StartPlayback", timeCalls(1000, [&](int) { music->StartPlayback(); }));
    sound.waitUntilIdle();
    printFigures("music StopPlayback", timeCalls(1000, [&](int) { music->StopPlayback(); }));
    printFigures("music SetVolume",
                 timeCalls(1000, [&](int i) { music->SetVolume(-200 - i % 2); }));
    printFigures("effect StartPlayback", timeCalls(1000, [&](int) { effect->StartPlayback(); }));
    sound.waitUntilIdle();

    std::printf("worker thread, each call and its wait:\n");
    const auto startMusic = [&] { music->StartPlayback(); };
    const auto stopMusic = [&] { music->StopPlayback(); };
    printFigures("music StartPlayback while stopped", workerTimes(sound, stopMusic, startMusic));
    printFigures("music StartPlayback while playing", workerTimes(sound, startMusic, startMusic));
    printFigures("music StopPlayback", workerTimes(sound, startMusic, stopMusic));
    music->StopPlayback();
    printFigures("effect StartPlayback", workerTimes(
                                             sound, [] {}, [&] { effect->StartPlayback(); }));

    std::printf("from StartPlayback to the first sound the mixer writes:\n");
    printFigures("music (sailor.mid)", firstSoundDelays(sound, *music, 20));
    printFigures("effect (Arg.wav)", firstSoundDelays(sound, *effect, 20));

    music->StartPlayback();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("peak resident memory with the music playing: %.1f MiB\n", peakResidentMiB());

    // For comparison, SDL_mixer's own MIDI music: each load is a synthesizer of its own.
    Mix_SetSoundFonts(settings.soundFont.c_str());
    std::vector<Mix_Music*> loads;
    for (int i = 0; i < 2; ++i) {
        const double before = residentMiB();
        start = Clock::now();
        loads.push_back(Mix_LoadMUS((settings.soundsDirectory / "sailor.mid").c_str()));
        std::printf("  Mix_LoadMUS of sailor.mid, load %d: %.1f ms, +%.1f MiB resident%s\n", i + 1,
                    millisecondsSince(start), residentMiB() - before,
                    loads.back() ? "" : " (failed)");
    }
    for (Mix_Music* load : loads) Mix_FreeMusic(load);
    Mix_SetPostMix(nullptr, nullptr);
    music.reset();
    effect.reset();
    if (!gameFiles) fs::remove_all(fixtures);
}
