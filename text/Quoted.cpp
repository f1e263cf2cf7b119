// SPDX-License-Identifier: MIT
#include "text/Quoted.h"

#include <cstdio>

namespace {

// Characters that a terminal takes as commands or layout, though they are valid UTF-8: the
// C1 controls, the line and paragraph separators, and the bidirectional embeddings,
// overrides and isolates, which would show the rest of the line reordered.
bool movesTheTerminal(char32_t code) {
    return (code >= 0x80 && code <= 0x9f) || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
}

// The length of the UTF-8 character at `at`, or 0 where the bytes are not one, or are one
// that moves the terminal.
std::size_t characterLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    if (overlong || surrogate || code > 0x10ffff || movesTheTerminal(code)) return 0;
    return length;
}

}  // namespace

std::string quoted(const std::string& text, std::size_t shownBytes) {
    std::string shown = "\"";
    std::size_t at = 0;
    // The limit counts bytes of `text`, not of the output, and is tested only between characters:
    // one of three bytes begun at 199 is still shown whole under a limit of 200.
    while (at < text.size() && at < shownBytes) {
        const std::size_t length = characterLength(text, at);
        const auto byte = static_cast<unsigned char>(text[at]);
        // After a length of 0 only one byte is escaped and the scan resumes at the next, so c2 9b
        // comes out as \xc2\x9b.
        if (length == 0 || byte < 0x20 || byte == 0x7f || byte == '"' || byte == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
            ++at;
        } else {
            shown.append(text, at, length);
            at += length;
        }
    }
    shown += '"';
    if (at < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}
