// SPDX-License-Identifier: MIT
#include "sound/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

// Reads a bounded part of a file, or only checks what kind of file a path names, and reports
// system errors as text. Both ways in judge the mode through kindFault; the reader does so after
// opening, and reads nothing once a fault is set.
std::string errnoText() { return std::generic_category().message(errno); }

std::optional<std::string> kindFault(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return "it is a directory, not a regular file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}

}  // namespace

FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileBytes file;
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.fault = errnoText();
        return file;
    }
    struct stat status {};
    // Asking the descriptor rather than the path means the file checked is the one read, even if
    // the path is replaced meanwhile.
    if (fstat(fd, &status) != 0) {
        file.fault = errnoText();
    } else {
        file.fault = kindFault(status.st_mode);
    }
    uint8_t block[65536];
    while (!file.fault && file.bytes.size() < maxBytes) {
        // With maxBytes at 70000, a full first block of 65536 leaves a request of 4464.
        const ssize_t got = ::read(fd, block, std::min(sizeof block, maxBytes - file.bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        // Bytes read before a failure stay in the result, so the fault has to be looked at first.
        // A count of 0 is the end of the file.
        if (got < 0) file.fault = errnoText();
        if (got <= 0) break;
        file.bytes.insert(file.bytes.end(), block, block + got);
    }
    ::close(fd);
    return file;
}

std::optional<std::string> regularFileFault(const std::filesystem::path& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file passes.
    if (stat(path.c_str(), &status) != 0) return errnoText();
    return kindFault(status.st_mode);
}
