// SPDX-License-Identifier: MIT
#include "support/WavFile.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Writes and checks WAV files held in memory. The writer appends a fixed 44-byte header and then
// the samples, using the small helpers for tags and little-endian numbers. The reader walks the
// chunks from byte 12, steps over those it does not know, and throws at the first fault. It must
// meet the format before the data, whose frame size comes from there.
void put(std::vector<uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

[[noreturn]] void fault(const std::string& what) { throw std::runtime_error(what); }

// Reads from the highest byte down, so the bytes 24 01 become 0x0124. The caller must have checked
// that they lie within the vector.
uint32_t littleEndian(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
    return value;
}

bool tagAt(const std::vector<uint8_t>& bytes, size_t at, const char* tag) {
    return std::string(bytes.begin() + at, bytes.begin() + at + 4) == tag;
}

}  // namespace

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples, uint32_t sampleRate) {
    const auto dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    put(out, "RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36. A hundred samples give 236 in a file of 244 bytes.
    putLittleEndian(out, 36 + dataBytes, 4);
    put(out, "WAVEfmt ");
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // integer PCM
    putLittleEndian(out, 1, 2);  // mono
    putLittleEndian(out, sampleRate, 4);
    putLittleEndian(out, sampleRate * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    put(out, "data");
    putLittleEndian(out, dataBytes, 4);
    for (const int16_t s : samples) putLittleEndian(out, uint16_t(s), 2);
    return out;
}

WavSummary readWav(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 12 || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE"))
        fault("no RIFF/WAVE header");
    if (littleEndian(bytes, 4, 4) != bytes.size() - 8) fault("the RIFF size is not the file's");

    WavSummary summary;
    bool haveFormat = false;
    bool haveData = false;
    uint16_t blockAlign = 0;
    for (size_t at = 12; at < bytes.size();) {
        if (bytes.size() - at < 8) fault("a chunk header runs past the file");
        const uint32_t size = littleEndian(bytes, at + 4, 4);
        const size_t body = at + 8;
        // Compared with what is left rather than by adding to body, so a huge size cannot wrap
        // around.
        if (size > bytes.size() - body) fault("a chunk runs past the file");
        if (tagAt(bytes, at, "fmt ")) {
            if (size < 16) fault("the fmt chunk is shorter than 16 bytes");
            summary.format = static_cast<uint16_t>(littleEndian(bytes, body, 2));
            summary.channels = static_cast<uint16_t>(littleEndian(bytes, body + 2, 2));
            summary.sampleRate = littleEndian(bytes, body + 4, 4);
            const uint32_t byteRate = littleEndian(bytes, body + 8, 4);
            blockAlign = static_cast<uint16_t>(littleEndian(bytes, body + 12, 2));
            summary.bitsPerSample = static_cast<uint16_t>(littleEndian(bytes, body + 14, 2));
            // Stereo at 16 bits needs a block of 4 bytes, and at 44100 Hz a byte rate of 176400.
            // Refusing a zero block also keeps the divisions in the data chunk defined.
            if (blockAlign == 0 || blockAlign != summary.channels * summary.bitsPerSample / 8 ||
                byteRate != summary.sampleRate * blockAlign)
                fault("the fmt chunk's rates and sizes contradict each other");
            haveFormat = true;
        } else if (tagAt(bytes, at, "data")) {
            if (!haveFormat) fault("the data chunk comes before the fmt chunk");
            if (size % blockAlign != 0) fault("the data chunk splits a frame");
            summary.frames = size / blockAlign;
            haveData = true;
            if (summary.bitsPerSample == 16) {
                // A 16-bit block is a multiple of 2 bytes and the size a multiple of the block, so
                // each step has a whole sample.
                for (size_t i = body; i < body + size; i += 2) {
                    const auto sample = static_cast<int16_t>(littleEndian(bytes, i, 2));
                    summary.samples.push_back(sample);
                    // Widened to int, the magnitude of -32768 is 32768, which 16 bits could not
                    // hold.
                    summary.peak = std::max(summary.peak, std::abs(int(sample)));
                }
            }
        }
        // A chunk of 5 bytes moves on by 6. If the last pad byte is absent, this lands one past
        // the end and the loop still stops.
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    if (!haveData) fault("no data chunk");
    return summary;
}
