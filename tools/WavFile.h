// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

// A mono 16-bit PCM WAV file of these samples: the test tones of the tests and benchmarks.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples, uint32_t sampleRate);
