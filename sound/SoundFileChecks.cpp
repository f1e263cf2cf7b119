// SPDX-License-Identifier: MIT
#include "sound/SoundFileChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>
#include <system_error>

namespace {

// False when the bytes end before the name would, so a short file fails the check and is not read
// past its end.
bool named(std::span<const uint8_t> bytes, std::size_t at, std::string_view name) {
    return bytes.size() >= at + name.size() &&
           std::ranges::equal(bytes.subspan(at, name.size()), name);
}

// Starts from the last byte, the most significant: 44 AC 00 00 gives 0xAC44, which is 44100. At
// most four bytes fit the result.
uint32_t littleEndian(std::span<const uint8_t> bytes) {
    uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

// To be called right after the failing call, before another one changes errno.
std::optional<std::string> errnoFault() { return std::generic_category().message(errno); }

std::optional<std::string> kindFault(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return "it is a directory, not a regular file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}

}  // namespace

// A NUL would end the path early once open() takes it as a C string; "." and ".." hold no slash
// and need a test of their own.
std::optional<std::string> bareNameFault(const std::string& fileName) {
    if (fileName.empty()) return "the name is empty";
    if (fileName.find('\0') != std::string::npos) return "the name holds a NUL character";
    if (fileName.find('/') != std::string::npos) return "the name has a directory part";
    if (fileName == "." || fileName == "..") return "the name is a directory";
    return std::nullopt;
}

FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    // The open descriptor is examined, not the path, so the file checked is the one read. A failed
    // open skips fstat, which keeps errno as open() set it.
    FileBytes file{{},
                   fd < 0 || fstat(fd, &status) != 0 ? errnoFault() : kindFault(status.st_mode)};
    uint8_t block[65536];
    while (!file.fault && file.bytes.size() < maxBytes) {
        const ssize_t got = ::read(fd, block, std::min(sizeof block, maxBytes - file.bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        // Bytes read before the error stay in the result, so callers look at the fault first.
        if (got < 0) file.fault = errnoFault();
        if (got <= 0) break;
        file.bytes.insert(file.bytes.end(), block, block + got);
    }
    if (fd >= 0) ::close(fd);
    return file;
}

// A few bytes may claim a chunk of gigabytes, and a few kilobytes at 1 Hz last for hours.
std::optional<std::string> wavFault(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return "the file is empty";
    if (!named(bytes, 0, "RIFF") || !named(bytes, 8, "WAVE")) return "not a WAV file";
    uint32_t channels = 0, rate = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t length = littleEndian(bytes.subspan(at + 4, 4));
        // The loop's condition keeps at + 8 within the file, so the subtraction cannot wrap.
        if (length > bytes.size() - at - 8) return "the file ends inside a chunk";
        // Offsets count from the chunk's start: 8 bytes of name and length, 2 of format tag, then
        // the channels. A body of 16 bytes ends just after the bits at 22.
        if (named(bytes, at, "fmt ") && length >= 16) {
            channels = littleEndian(bytes.subspan(at + 10, 2));
            rate = littleEndian(bytes.subspan(at + 12, 4));
            bits = littleEndian(bytes.subspan(at + 22, 2));
        }
        if (named(bytes, at, "data")) {
            // Without a usable format before the data there is no length to work out, only a
            // division by zero; SDL's reader decides then.
            if (rate == 0 || channels == 0) break;
            // No encoding SDL decodes takes fewer than 2 bits a sample.
            return cryLengthFault(double(length) * 8 / (std::max(bits, 2u) * channels) / rate);
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + std::size_t(length) + (length & 1);
    }
    return std::nullopt;
}

std::optional<std::string> cryLengthFault(double seconds) {
    if (seconds <= longestCrySeconds) return std::nullopt;
    return "it would play for up to " + std::to_string(std::llround(seconds)) +
           " s, and a cry lasts " + std::to_string(int(longestCrySeconds)) + " s at most";
}

// Fewer than 12 bytes fail too, as the second name would end past them.
std::optional<std::string> soundFontFault(std::span<const uint8_t> start) {
    if (!named(start, 0, "RIFF") || !named(start, 8, "sfbk")) return "not a SoundFont";
    return std::nullopt;
}
