// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include "text/Quoted.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Answers the two informational options and turns away leftovers. main calls the first function on
// the raw arguments, before any start-up check, and the second once Qt has shortened argc and
// argv; called earlier, it would refuse Qt's own options too.
constexpr const char* helpText =
    "Usage: brelmoor [--help | --version]\n"
    "Race a pirate ship around the table against a one-minute clock.\n"
    "\n"
    "The game takes no options: it is played in its window with the arrow keys,\n"
    "Space for the pirate's cry at each checkpoint, and F2 to start a game.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Qt's standard options, such as -platform NAME and -style NAME, are accepted.\n"
    "The manual page brelmoor(6) tells more.\n";

// As coreutils do: an answer that did not reach stdout is no answer.
int answer(const char* text, const char* what) {
    // fputs may only fill stdio's buffer, so a full disk can stay unseen until fflush reports it.
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "brelmoor: cannot write the %s to standard output: %s\n", what,
                 std::strerror(errno));
    return 1;
}

}  // namespace

std::optional<int> answerHelpOrVersion(int argc, char* argv[]) {
    // The first match wins: `--version --help` prints the version.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") return answer(helpText, "help");
        if (argument == "--version") return answer("brelmoor " BRELMOOR_VERSION "\n", "version");
    }
    return std::nullopt;
}

bool refuseOtherArguments(int argc, char* argv[]) {
    // argc counts the program name, so 1 means that nothing is left.
    if (argc < 2) return false;
    std::fprintf(stderr, "brelmoor: unknown argument %s; see brelmoor --help\n",
                 quoted(argv[1]).c_str());
    return true;
}
