// SPDX-License-Identifier: MIT
#include "tools/WavFile.h"

#include <string_view>

namespace {

void put(std::vector<uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Lowest byte first whatever the host's byte order: 16 in four bytes gives 10 00 00 00 in hex.
void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples, uint32_t sampleRate) {
    const auto dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    put(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    putLittleEndian(out, 36 + dataBytes, 4);
    put(out, "WAVEfmt ");
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // integer PCM
    putLittleEndian(out, 1, 2);  // mono
    putLittleEndian(out, sampleRate, 4);
    // Bytes a second at two bytes a sample: 8000 Hz gives 16000.
    putLittleEndian(out, sampleRate * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    put(out, "data");
    putLittleEndian(out, dataBytes, 4);
    // The unsigned cast keeps the two's complement bits, so -2 goes out as fe ff.
    for (const int16_t s : samples) putLittleEndian(out, uint16_t(s), 2);
    return out;
}
