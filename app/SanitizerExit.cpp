// SPDX-License-Identifier: MIT
// In the sanitizer build only: the leak check at the program's end waits for Qt's threads
// to have ended. Each of them frees its own per-thread data as it ends, after the thread
// that waited for it has gone on; the D-Bus connection's thread is waited for in the
// program's exit handlers, the last step before the leak check, which then and again came
// first and reported the block (152 bytes) as a leak.
#if defined(__SANITIZE_ADDRESS__)

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

namespace {

int threadCount() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 1;
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
    return count;
}

// A thread stuck in a system call never ends; the exit waits for it no longer than a
// player would notice.
void awaitEndingThreads() {
    for (int waited = 0; waited < 200 && threadCount() > 1; ++waited) usleep(1000);
}

// Registered before main, so it runs after every exit handler that Qt registers, and
// before the sanitizers' own, which they registered before it at their start.
const bool registered = std::atexit(awaitEndingThreads) == 0;

}  // namespace

#endif
