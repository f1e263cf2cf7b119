// SPDX-License-Identifier: MIT
#include "SoundFixtures.h"
#include "SoundTest.h"
#include "sound/SoundFileChecks.h"
#include "support/WavFile.h"
#include "tools/MidiTrack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Puts the sound through one fault per case, such as a missing, damaged, oversized or special
// file, a bad SoundFont, or a missing output module or audio device, and checks that play goes on
// in silence with exactly one warning. A case's arrange function sets up its fault on disk, in the
// settings or in the environment, and returns how the warning must begin. The parameterized test
// then opens the sound with those settings, drives the player concerned and looks at the recording
// and the warnings. Arranging must come before opening, since the settings are handed over there.
// A last test shows that losing the SoundFont costs only the music.
std::string allLines(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
}

// One row of the table below. The arrange member is a plain function pointer, so the lambdas given
// for it can capture nothing and must return exactly std::string; what they need comes in through
// their parameters or from this namespace.
struct Fault {
    const char* name;
    bool music;  // whether the music player meets the fault, or else the effect player
    // Makes the fault and returns what its warning must say.
    std::string (*arrange)(const SoundTest::Folders& folders, SoundSettings& settings);
};

// GoogleTest finds this by the argument's type and prints the case's name when a test fails;
// without it the output would show the struct's raw bytes.
void PrintTo(const Fault& c, std::ostream* out) { *out << c.name; }

// A sound tune that the cases either use whole, so that nothing but the fault they arrange can be
// refused, or copy and spoil.
const std::vector<uint8_t> tune = heldNote(lowKey, 2);

// A file in the sounds folder as the warnings name it: the whole path, quoted.
std::string in(const SoundTest::Folders& folders, const char* name) {
    return quoted(folders.sounds / name);
}

// A music case must spoil pirate.mid and an effect case Arg.wav, because the test sets just those
// names. The returned text is compared with the beginning of the warning only, so some cases leave
// off its end. A case's name becomes part of the test's name and so must be unique and made of
// letters, digits or underscores.
const Fault faults[] = {
    {"MissingMusic", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         // The working directory holds the file, and is not looked in.
         std::filesystem::create_directories(f.root / "work");
         writeFile(f.root / "work" / "pirate.mid", tune);
         std::filesystem::current_path(f.root / "work");
         return "cannot open " + in(f, "pirate.mid") +
                ": No such file or directory; playing without it";
     }},
    {"MissingCry", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         return "cannot open " + in(f, "Arg.wav") +
                ": No such file or directory; playing without it";
     }},
    {"DirectoryAsMusic", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         // Linux opens a directory for reading without complaint and fails only at the first read,
         // so a successful open alone would not show this fault.
         std::filesystem::create_directory(f.sounds / "pirate.mid");
         return "cannot open " + in(f, "pirate.mid") +
                ": it is a directory, not a regular file; playing without it";
     }},
    // Opened as a file is opened, a named pipe would hold the sound thread until someone
    // wrote to it.
    {"NamedPipeAsMusic", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         mkfifo((f.sounds / "pirate.mid").c_str(), 0644);
         return "cannot open " + in(f, "pirate.mid") +
                ": it is a named pipe, not a regular file; playing without it";
     }},
    {"NamedPipeAsCry", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         mkfifo((f.sounds / "Arg.wav").c_str(), 0644);
         return "cannot open " + in(f, "Arg.wav") +
                ": it is a named pipe, not a regular file; playing without it";
     }},
    // A device that never ends would be read up to the size limit.
    {"DeviceAsCry", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         // The expected words speak of a device, so it is the link's target whose type counts, not
         // the link.
         std::filesystem::create_symlink("/dev/zero", f.sounds / "Arg.wav");
         return "cannot open " + in(f, "Arg.wav") +
                ": it is a device, not a regular file; playing without it";
     }},
    {"CorruptMusic", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         writeFile(f.sounds / "pirate.mid", {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
         return "cannot play " + in(f, "pirate.mid") + ": not a MIDI file; playing without it";
     }},
    {"TruncatedMusic", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         // Cutting the file in half leaves a chunk whose stated length runs past the end of the
         // file.
         writeFile(f.sounds / "pirate.mid", {tune.begin(), tune.begin() + long(tune.size()) / 2});
         return "cannot play " + in(f, "pirate.mid") +
                ": the file ends inside a chunk; playing without it";
     }},
    // Read carelessly, its denominator would be a shift past the width of a number.
    {"TimeSignatureOfNoNoteValue", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         std::vector<uint8_t> file = midiHeader(0, 1, 480);
         // The time signature's second data byte, 0x28, is the power 40 of the message. The rest
         // is a proper track, a note held for 0x83 0x60, which is 3 * 128 + 96 = 480 ticks, and an
         // end of track, so only the signature can be at fault.
         const auto track =
             trackChunk({0x00, 0xff, 0x58, 0x04, 0x04, 0x28, 0x18, 0x08, 0x00, 0x90, 60,
                         100,  0x83, 0x60, 0x80, 60,   0,    0x00, 0xff, 0x2f, 0x00});
         file.insert(file.end(), track.begin(), track.end());
         writeFile(f.sounds / "pirate.mid", file);
         return "cannot play " + in(f, "pirate.mid") +
                ": a time signature has a denominator of 2 to the power 40; playing without it";
     }},
    {"EmptyCry", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         writeFile(f.sounds / "Arg.wav", {});
         return "cannot play " + in(f, "Arg.wav") + ": the file is empty; playing without it";
     }},
    {"TextAsCry", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         writeFile(f.sounds / "Arg.wav", {'n', 'o', 't', ' ', 'a', ' ', 'W', 'A', 'V', 'E'});
         return "cannot play " + in(f, "Arg.wav") + ": not a WAV file; playing without it";
     }},
    {"CorruptCry", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         // The chunks are whole, and the format in the first one is none that SDL knows.
         auto wav = fixtureWav(tone(1000, 0.1, 8000));
         // Bytes 20 to 35 are the contents of the format chunk, after 12 bytes of RIFF header and
         // 8 of the chunk's own header. The sizes stay as they were.
         std::fill(wav.begin() + 20, wav.begin() + 36, 0xee);
         writeFile(f.sounds / "Arg.wav", wav);
         return "cannot play " + in(f, "Arg.wav") +
                ": its sound data cannot be decoded; playing without it";
     }},
    // SDL would make room for the 2.5 GB the sound data claims before finding it short.
    {"CryClaimingMoreThanItHolds", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         auto wav = fixtureWav(tone(1000, 0.1, 8000));
         const uint8_t claim[] = {0xca, 0xbb, 0x9a, 0x99};
         // Bytes 40 to 43 hold the size of the sound data, lowest byte first, so the claim reads
         // 0x999abbca, or 2577054666 bytes.
         std::copy(std::begin(claim), std::end(claim), wav.begin() + 40);
         writeFile(f.sounds / "Arg.wav", wav);
         return "cannot play " + in(f, "Arg.wav") +
                ": the file ends inside a chunk; playing without it";
     }},
    // Hostile files that pass the checks above. Converted to the output's rate, each cry
    // below would take from hundreds of megabytes to gigabytes.
    {"MsAdpcmCryAt1Hz", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         writeFile(f.sounds / "Arg.wav", msAdpcmWav(1, 2048));
         return "cannot play " + in(f, "Arg.wav") +
                ": it would play for up to 4096 s, and a cry lasts 10 s at most; playing "
                "without it";
     }},
    {"CryAt1HzOf8kB", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         // 4096 samples of two bytes are 8192 bytes of sound data, and at one sample a second they
         // last 4096 s. A small file can thus be a very long cry, which a limit on the file's size
         // would not catch.
         writeFile(f.sounds / "Arg.wav", wavFile(std::vector<int16_t>(4096, 1000), 1));
         return "cannot play " + in(f, "Arg.wav") +
                ": it would play for up to 4096 s, and a cry lasts 10 s at most";
     }},
    {"CryAt1HzOf12kB", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         writeFile(f.sounds / "Arg.wav", wavFile(std::vector<int16_t>(6144, 1000), 1));
         return "cannot play " + in(f, "Arg.wav") +
                ": it would play for up to 6144 s, and a cry lasts 10 s at most";
     }},
    {"CryOf2MBAt8Hz", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         // 1 << 20 is 1048576 samples, and 1048576 / 8 = 131072 s.
         writeFile(f.sounds / "Arg.wav", wavFile(std::vector<int16_t>(1 << 20, 1000), 8));
         return "cannot play " + in(f, "Arg.wav") +
                ": it would play for up to 131072 s, and a cry lasts 10 s at most";
     }},
    {"CryOf2MBAt100Hz", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         // 1048576 / 100 = 10485.76 s, which the message gives as the whole number 10486.
         writeFile(f.sounds / "Arg.wav", wavFile(std::vector<int16_t>(1 << 20, 1000), 100));
         return "cannot play " + in(f, "Arg.wav") +
                ": it would play for up to 10486 s, and a cry lasts 10 s at most";
     }},
    // FluidSynth's player would spin in the audio thread on each of these for good, or
    // keep it busy for music no one could hear as such.
    {"MusicOf128Tracks", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         writeFile(f.sounds / "pirate.mid",
                   midiOfTracks(128, {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xff,
                                      0x2f, 0x00}));
         return "cannot play " + in(f, "pirate.mid") +
                ": 128 tracks, more than the 127 the synthesizer plays; playing without it";
     }},
    {"MusicWithAnEmptyChunkBeforeItsTrack", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         auto file = tune;
         // The header chunk takes 14 bytes: four of tag, four of length and six of data. The new
         // chunk, with a length of zero, therefore lands between the header and the track.
         file.insert(file.begin() + 14, {'X', 'F', 'I', 'H', 0, 0, 0, 0});
         writeFile(f.sounds / "pirate.mid", file);
         return "cannot play " + in(f, "pirate.mid") +
                ": a chunk that is not a track comes before a track; playing without it";
     }},
    {"MusicOf600000RunningStatusNotes", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         writeFile(f.sounds / "pirate.mid", runningNotes(600000, 1));
         return "cannot play " + in(f, "pirate.mid") +
                ": the music has more than 500000 events; playing without it";
     }},
    {"Music2000NotesOnOneTick", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         // All the notes fall on one tick, yet they are far fewer than the 500000 events of the
         // case above, so it is the limit on notes a second that must refuse them.
         writeFile(f.sounds / "pirate.mid", runningNotes(2000, 0));
         return "cannot play " + in(f, "pirate.mid") +
                ": the music starts more than 500 notes a second; playing without it";
     }},
    {"NoSoundFont", true,
     [](const SoundTest::Folders& f, SoundSettings& settings) {
         writeFile(f.sounds / "pirate.mid", tune);
         // This changes the test's own settings object, which it passes to open afterwards.
         settings.soundFont = f.root / "none.sf2";
         return "cannot open the SoundFont " + quoted(settings.soundFont) +
                ": No such file or directory; playing the music without it";
     }},
    {"NamedPipeAsSoundFont", true,
     [](const SoundTest::Folders& f, SoundSettings& settings) {
         writeFile(f.sounds / "pirate.mid", tune);
         settings.soundFont = f.root / "pipe.sf2";
         mkfifo(settings.soundFont.c_str(), 0644);
         return "cannot open the SoundFont " + quoted(settings.soundFont) +
                ": it is a named pipe, not a regular file; playing the music without it";
     }},
    {"NotASoundFont", true,
     [](const SoundTest::Folders& f, SoundSettings& settings) {
         writeFile(f.sounds / "pirate.mid", tune);
         // The tune serves as a regular, readable file of the wrong kind.
         settings.soundFont = f.sounds / "pirate.mid";
         return "cannot open the SoundFont " + quoted(settings.soundFont) +
                ": not a SoundFont; playing the music without it";
     }},
    // Its header passes, and FluidSynth's SoundFont reader and the GLib below it would
    // each say so in their own words.
    {"DamagedSoundFont", true,
     [](const SoundTest::Folders& f, SoundSettings& settings) {
         writeFile(f.sounds / "pirate.mid", tune);
         settings.soundFont = f.root / "damaged.sf2";
         std::vector<uint8_t> junk{'R', 'I', 'F', 'F', 0, 1, 0, 0, 's', 'f', 'b', 'k'};
         // The size in the header, bytes 0, 1, 0, 0, is 256 and does not count the tag and the
         // size itself, so the file is 256 + 8 = 264 bytes long and agrees with its header. The
         // 252 bytes after the first 12 are no chunks of a SoundFont.
         junk.resize(256 + 8, 0x5a);
         writeFile(settings.soundFont, junk);
         return "cannot open the SoundFont " + quoted(settings.soundFont) +
                ": the file is damaged; playing the music without it";
     }},
    {"NoSoundModule", true,
     [](const SoundTest::Folders& f, SoundSettings& settings) {
         writeFile(f.sounds / "pirate.mid", tune);
         settings.mixerModule = f.root / "none.so";
         return "cannot load the sound output " + quoted(settings.mixerModule) +
                ": No such file or directory; playing without sound";
     }},
    {"NamedPipeAsSoundModule", true,
     [](const SoundTest::Folders& f, SoundSettings& settings) {
         writeFile(f.sounds / "pirate.mid", tune);
         settings.mixerModule = f.root / "pipe.so";
         mkfifo(settings.mixerModule.c_str(), 0644);
         return "cannot load the sound output " + quoted(settings.mixerModule) +
                ": it is a named pipe, not a regular file; playing without sound";
     }},
    {"NoAudioDriver", true,
     [](const SoundTest::Folders& f, SoundSettings&) {
         writeFile(f.sounds / "pirate.mid", tune);
         setenv("SDL_AUDIODRIVER", "none-such", 1);
         // The literal is wrapped because the lambda would otherwise return a const char*, and
         // could not become the function pointer that Fault holds.
         return std::string("cannot open an audio device: Audio target 'none-such' not available");
     }},
    {"NoAudioDevice", false,
     [](const SoundTest::Folders& f, SoundSettings&) {
         writeFile(f.sounds / "Arg.wav", fixtureWav(tone(1000, 0.1, 8000)));
         // The disk driver cannot make its file in a folder that does not exist, so the driver is
         // found but its device fails to open.
         setenv("SDL_DISKAUDIOFILE", (f.root / "no-folder" / "out.raw").c_str(), 1);
         return std::string("cannot open the audio device of driver \"disk\": Couldn't open");
     }},
};

class SoundFaults : public SoundTest, public testing::WithParamInterface<Fault> {
protected:
    // The working directory belongs to the whole process, and MissingMusic moves it below the
    // test's root folder. This destructor runs before SoundTest's, so the directory is restored
    // before the base fixture is torn down.
    ~SoundFaults() override { std::filesystem::current_path(startDirectory_); }

    // Taken while the fixture is being built, before a case can change the directory.
    std::filesystem::path startDirectory_ = std::filesystem::current_path();
};

TEST_P(SoundFaults, GoOnSilentlyAfterOneWarning) {
    // The this-> is needed: within its own initializer the new variable already hides the method
    // of the same name.
    SoundSettings settings = this->settings();
    const std::string warning = GetParam().arrange(folders(), settings);
    open(settings);
    SoundPlayer& player = GetParam().music ? *music_ : *effect_;
    const std::string file = GetParam().music ? "pirate.mid" : "Arg.wav";
    // Zero is full volume, so the silence checked below cannot come from the volume.
    player.SetVolume(0);
    // The same fault is met again and again, three times here and once more after the stop below,
    // and still may be reported only once.
    for (int i = 0; i < 3; ++i) {
        player.SetFile(file);
        player.StartPlayback();
    }
    player.StopPlayback();
    player.StartPlayback();
    wait(0.4);
    const Recording recording = finish();

    EXPECT_EQ(peak(recording.between(0, recording.seconds())), 0);
    // An assertion, not an expectation, because the next check reads the first warning.
    ASSERT_EQ(warnings().size(), 1u) << allLines(warnings());
    EXPECT_TRUE(warnings()[0].starts_with("brelmoor: sound: " + warning)) << warnings()[0];
}

INSTANTIATE_TEST_SUITE_P(Each, SoundFaults, testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTest, WithoutTheSoundFontTheCryStillPlays) {
    writeSound("sailor.mid", heldNote(lowKey, 2));
    writeSound("Arg.wav", fixtureWav(tone(1000, 0.2, 8000)));
    SoundSettings settings = this->settings();
    settings.soundFont = root_ / "none.sf2";
    open(settings);
    music_->SetFile("sailor.mid");
    effect_->SetFile("Arg.wav");
    music_->StartPlayback();
    effect_->StartPlayback();
    wait(0.4);
    const Recording recording = finish();

    const auto all = recording.between(0, recording.seconds());
    // The level is taken over the whole recording, so the silence around the cry lowers it: 0.2 s
    // at 8000 within 0.8 s would measure about 2000 at full volume. The bound leaves room for
    // that.
    EXPECT_GT(toneLevel(all, 1000), 1000);
    // The tune's own note must be missing, which shows that the music was silent while the cry
    // played.
    EXPECT_LT(toneLevel(all, keyFrequency(lowKey)), 5);
    EXPECT_EQ(warnings().size(), 1u) << allLines(warnings());
}

}  // namespace
