// SPDX-License-Identifier: MIT
#include "SoundTest.h"

#include "SoundFixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// Plays sounds through the real players into a raw file by way of SDL's disk driver, and reads
// that file back for the tests. The constructor prepares the folder, the environment and the
// captured stderr, which has to happen before open() makes the Sound. finish() takes the players
// and the Sound down, puts stderr back, keeps the captured lines that are not the driver's
// notices, and returns the recording. The free functions at the end reduce a recording to the
// notes heard in it.
bool isDiskDriverNotice(const std::string& line) {
    return line.starts_with("CRITICAL: You are using the SDL disk i/o audio driver!") ||
           line.starts_with("CRITICAL:  Writing to file [");
}

}  // namespace

SoundTest::SoundTest() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterized tests have slashes in their names, which would turn the one folder into nested
    // ones.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    root_ = std::filesystem::temp_directory_path() /
            ("brelmoor-sound-" + std::to_string(getpid()) + "-" + name);
    sounds_ = root_ / "sounds";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(sounds_);
    // SDL reads both variables when its audio starts, so they are set before any Sound is opened.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (root_ / "out.raw").c_str(), 1);

    // Text still buffered belongs to the old stderr and has to leave before the descriptor is
    // switched.
    std::fflush(stderr);
    savedStderr_ = dup(STDERR_FILENO);
    const int captured = ::open((root_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(captured, STDERR_FILENO);
    close(captured);
}

SoundTest::~SoundTest() {
    // Stderr has to be restored, and the output ended, before the folder that holds their files is
    // removed. A test may have called finish() already: the resets then do nothing, and
    // savedStderr_ at -1 skips the rest of the capture.
    finish();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

SoundSettings SoundTest::settings() const {
    SoundSettings settings;
    settings.soundsDirectory = sounds_;
    return settings;
}

void SoundTest::open(SoundSettings settings) {
    sound_ = std::make_unique<Sound>(std::move(settings));
    sound_->open();
    music_ = sound_->makeMusicPlayer();
    effect_ = sound_->makeEffectPlayer();
    // The output is open, and the SoundFont loaded, before the test's timing begins.
    sound_->waitUntilIdle();
}

Recording SoundTest::finish() {
    // All three go before stderr is restored, so that warnings written while closing are still
    // captured, and before out.raw is read.
    music_.reset();
    effect_.reset();
    sound_.reset();
    if (savedStderr_ >= 0) {
        std::fflush(stderr);
        dup2(savedStderr_, STDERR_FILENO);
        close(savedStderr_);
        savedStderr_ = -1;
        std::ifstream lines(root_ / "stderr.txt");
        for (std::string line; std::getline(lines, line);) {
            if (!isDiskDriverNotice(line)) warnings_.push_back(line);
        }
    }
    return Recording::read(root_ / "out.raw");
}

void SoundTest::writeSound(const std::string& name, const std::vector<uint8_t>& bytes) {
    writeFile(sounds_ / name, bytes);
}

void SoundTest::wait(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void SoundTest::waitForRecording(double seconds) const {
    // A frame is 4 bytes, two channels of 16 bits. The cast comes before the multiplication, so
    // the wait is for whole frames.
    const auto more = std::uintmax_t(seconds * Recording::rate) * 4;
    std::error_code error;
    const auto bytes = std::filesystem::file_size(root_ / "out.raw", error) + more;
    // On an error file_size returns the largest value, which alone would end the wait, so the
    // error itself keeps the loop going.
    while (std::filesystem::file_size(root_ / "out.raw", error) < bytes || error) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<uint8_t> heldNote(int key, double seconds) {
    return fluteTune({{key, 0, seconds}}, seconds);
}

std::vector<Heard> notesOf(const Recording& recording) {
    // A tenth of a second resolves the two notes and their harmonics.
    constexpr double window = 0.1;
    std::vector<Heard> heard;
    // Only full windows count: a recording of 0.25 seconds yields two, and the rest is left out.
    for (double t = 0; t + window <= recording.seconds(); t += window) {
        const auto part = recording.between(t, t + window);
        if (peak(part) == 0) continue;
        const double low = toneLevel(part, keyFrequency(lowKey));
        const double high = toneLevel(part, keyFrequency(highKey));
        // The quieter level is divided by the louder: levels of 0.5 low and 0.1 high give 'L' with
        // 0.2. Equal levels count as 'H'.
        heard.push_back(low > high ? Heard{'L', high / low} : Heard{'H', low / high});
    }
    return heard;
}

std::string tunesOf(const std::vector<Heard>& heard) {
    std::string tunes;
    for (const Heard& h : heard) {
        // A letter is added only when the note changes, so L L H H L becomes "LHL". Silent windows
        // are not in the list, so a note that resumes after a pause adds no second letter.
        if (tunes.empty() || tunes.back() != h.note) tunes += h.note;
    }
    return tunes;
}
