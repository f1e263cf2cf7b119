// SPDX-License-Identifier: MIT
// Figures of the sound players: what each call costs the caller's thread, how soon a
// started sound reaches the mixer, what the SoundFont costs, and the memory with music.
//   sound_bench [--soundfont FILE]
#include "sound/Sound.h"
#include "support/PeakMemory.h"

#include "support/WavFile.h"
#include "tools/MidiTrack.h"

#include <fcntl.h>
#include <sys/stat.h>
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
    const auto tune = [](int key) {
        MidiTrack track;
        track.tempo(0, 120);
        track.program(0, 0, 0);
        for (int step = 0; step < 8; ++step) {
            const auto note = uint8_t(key + std::array{0, 4, 7, 12, 7, 4, 0, -5}[step]);
            track.note(uint32_t(480 * step), 480, 0, note, 90);
        }
        return midiFile({track}, 480 * 8, 480);
    };
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write("sailor.mid", tune(60));
    write("pirate.mid", tune(67));
    constexpr int rate = 44100;
    std::vector<int16_t> square(rate / 2);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = i % 100 < 50 ? 8000 : -8000;
    write("Arg.wav", wavFile(square, rate));
}

// What the mixer writes, read from SDL's disk driver through a named pipe as it is
// written: the driver writes each buffer straight after mixing it, then waits for the
// buffer's time, so a buffer arrives here as the mixer makes it.
class MixerWatch {
public:
    explicit MixerWatch(fs::path pipe) : pipe_(std::move(pipe)) {
        mkfifo(pipe_.c_str(), 0600);
        // Open before the driver does, which waits for a reader; until the driver has
        // opened its end, a writer of our own keeps the reader from meeting the end of
        // the pipe.
        fd_ = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        keepOpen_ = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        fcntl(fd_, F_SETFL, 0);
        reader_ = std::thread([this] { read(); });
    }
    // After the output has closed its end.
    ~MixerWatch() {
        reader_.join();
        ::close(fd_);
        fs::remove(pipe_);
    }

    // Once the driver writes: the pipe then ends when the output closes.
    void outputOpened() {
        ::close(keepOpen_);
        keepOpen_ = -1;
    }

    void arm() { armed_ = true; }
    bool armed() const { return armed_; }
    Clock::time_point heardAt() const { return Clock::time_point(Clock::duration(heardAt_)); }

private:
    void read() {
        int16_t samples[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, samples, sizeof samples);
            if (got <= 0) return;
            if (!armed_) continue;
            for (ssize_t i = 0; i < got / 2; ++i) {
                if (samples[i] != 0) {
                    heardAt_ = Clock::now().time_since_epoch().count();
                    armed_ = false;
                    break;
                }
            }
        }
    }

    fs::path pipe_;
    int fd_ = -1;
    int keepOpen_ = -1;
    std::atomic<bool> armed_{false};
    std::atomic<Clock::rep> heardAt_{0};
    std::thread reader_;
};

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

std::vector<double> firstSoundDelays(Sound& sound, SoundPlayer& player, MixerWatch& mixer,
                                     int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        player.StopPlayback();
        sound.waitUntilIdle();
        // A pause that differs each time, so the starts fall at every point of a buffer.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 7 * i));
        mixer.arm();
        const auto start = Clock::now();
        player.StartPlayback();
        while (mixer.armed() && millisecondsSince(start) < 2000) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (mixer.armed()) continue;
        ms.push_back(std::chrono::duration<double, std::milli>(mixer.heardAt() - start).count());
    }
    player.StopPlayback();
    return ms;
}

void run(SoundSettings settings, const fs::path& work) {
    const fs::path fixtures = work / "sounds";
    // The bench needs no loudspeaker: SDL's disk driver paces the mixer in real time, and
    // writes what it mixes where the bench reads it.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (work / "mixer").c_str(), 1);
    MixerWatch mixer(work / "mixer");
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

    // The device stays open from the first sound on, so every call below meets it open, as
    // during a game; bench/at-rest.sh measures the rest.
    settings.restAfter = std::chrono::hours(1);
    const double residentBefore = residentMiB();
    auto start = Clock::now();
    Sound sound(settings);
    sound.open();
    auto music = sound.makeMusicPlayer();
    auto effect = sound.makeEffectPlayer();
    sound.waitUntilIdle();
    std::printf("  loading the output and the SoundFont: %.1f ms, +%.1f MiB resident\n",
                millisecondsSince(start), residentMiB() - residentBefore);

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
    start = Clock::now();
    effect->StartPlayback();
    sound.waitUntilIdle();
    mixer.outputOpened();
    std::printf("  opening the device at the first sound: %.1f ms\n", millisecondsSince(start));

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
    printFigures("music (sailor.mid)", firstSoundDelays(sound, *music, mixer, 20));
    printFigures("effect (Arg.wav)", firstSoundDelays(sound, *effect, mixer, 20));

    music->StartPlayback();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("peak resident memory with the music playing: %.1f MiB\n",
                double(peakResidentKiB()) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    SoundSettings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--soundfont") settings.soundFont = argv[i + 1];
    }
    const fs::path work = fs::temp_directory_path() / ("sound_bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    run(std::move(settings), work);
    fs::remove_all(work);
}
