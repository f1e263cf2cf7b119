// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The virtual-key codes the steering reacts to; every other code only brakes.
namespace KeyCode {
inline constexpr int16_t Space = 32;
inline constexpr int16_t Left = 37;
inline constexpr int16_t Up = 38;
inline constexpr int16_t Right = 39;
inline constexpr int16_t Down = 40;
inline constexpr int16_t F2 = 113;
}  // namespace KeyCode
