// SPDX-License-Identifier: MIT
#pragma once

class QString;

// The high-score list's order: the whole line's text, character by character,
// so digits compare as characters ("10 ..." before "9 ..."). Letter case is
// ignored through Unicode case folding, and lines equal but for case are
// ordered by their code points. No locale enters, so the order is the same on
// every machine.
bool resultLineBefore(const QString& a, const QString& b);
