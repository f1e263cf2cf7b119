// SPDX-License-Identifier: MIT
#include "tools/Arrangement.h"
#include "tools/Tunes.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

// Writes the game's two MIDI files, sailor.mid and pirate.mid, into the
// directory given, the same bytes on every run.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: music_generator OUTPUT_DIRECTORY\n";
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    // Holds the functions, not their tunes; each tune is built when the loop reaches it.
    const std::pair<const char*, Tune (*)()> files[] = {{"sailor.mid", sailorsHornpipe},
                                                        {"pirate.mid", drunkenSailor}};
    try {
        // Makes missing parents too and accepts a directory that already exists.
        std::filesystem::create_directories(directory);
        for (const auto& [name, tune] : files) {
            // Arranged before the file is opened, so a tune refused with an exception leaves an
            // earlier file of that name untouched.
            const std::vector<uint8_t> bytes = arrange(tune());
            const std::filesystem::path path = directory / name;
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            // A failed open or write also shows here, as the stream keeps its error state; the
            // destructor would report nothing.
            if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
        }
    } catch (const std::exception& fault) {
        std::cerr << "music_generator: " << fault.what() << '\n';
        return 1;
    }
    return 0;
}
