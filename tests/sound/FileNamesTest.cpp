// SPDX-License-Identifier: MIT
#include "SoundFixtures.h"
#include "SoundTest.h"
#include "sound/Sound.h"
#include "sound/SoundFileChecks.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Refused {
    const char* name;
    // The name given to SetFile; a file that it would reach, if it were followed, holds
    // the other tune.
    std::string (*arrange)(const SoundTest::Folders& folders);
};

void PrintTo(const Refused& c, std::ostream* out) { *out << c.name; }

const std::vector<uint8_t> decoy = heldNote(highKey, 2);

const Refused refusedNames[] = {
    {"Empty", [](const SoundTest::Folders&) { return std::string(); }},
    {"Parent",
     [](const SoundTest::Folders& f) {
         writeFile(f.root / "tune.mid", decoy);
         return std::string("../tune.mid");
     }},
    {"Subfolder",
     [](const SoundTest::Folders& f) {
         std::filesystem::create_directory(f.sounds / "sub");
         writeFile(f.sounds / "sub" / "tune.mid", decoy);
         return std::string("sub/tune.mid");
     }},
    {"AbsolutePath",
     [](const SoundTest::Folders& f) {
         writeFile(f.root / "tune.mid", decoy);
         return (f.root / "tune.mid").string();
     }},
    {"Dot", [](const SoundTest::Folders&) { return std::string("."); }},
    {"DotDot", [](const SoundTest::Folders&) { return std::string(".."); }},
    {"Nul",
     [](const SoundTest::Folders& f) {
         // Cut at the NUL, the name would reach this file.
         writeFile(f.sounds / "tune", decoy);
         return std::string("tune\0.mid", 9);
     }},
};

class RefusedNames : public SoundTest, public testing::WithParamInterface<Refused> {};

TEST_P(RefusedNames, AreWarnedAboutOnceAndThePlayerKeepsItsFile) {
    writeSound("sailor.mid", heldNote(lowKey, 2));
    const std::string name = GetParam().arrange(folders());
    open();
    music_->SetFile("sailor.mid");
    music_->SetFile(name);
    music_->StartPlayback();
    music_->SetFile(name);
    music_->StartPlayback();
    wait(0.5);
    const Recording recording = finish();

    EXPECT_EQ(tunesOf(notesOf(recording)), "L");
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("brelmoor: sound: refusing the sound file name " + quoted(name)),
              std::string::npos)
        << warnings()[0];
}

INSTANTIATE_TEST_SUITE_P(Each, RefusedNames, testing::ValuesIn(refusedNames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The build tree mirrors an installed tree, so the program finds the sounds beside its
// own bin/ folder in both.
TEST(SoundsDirectory, IsTheShareFolderBesideTheProgramsBinFolder) {
    EXPECT_EQ(SoundSettings().soundsDirectory, std::filesystem::path(BRELMOOR_BUILD_SOUNDS));
}

}  // namespace
