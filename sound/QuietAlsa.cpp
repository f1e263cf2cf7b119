// SPDX-License-Identifier: MIT
#include "sound/QuietAlsa.h"

#include <alsa/asoundlib.h>

namespace {

// Replaces ALSA's error handler, which serves the whole process, with one that discards every
// message.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietenAlsa() { snd_lib_error_set_handler(&ignoreAlsaError); }
