// SPDX-License-Identifier: MIT
#pragma once

struct RaceState;

// Moves the ship by its four speeds in the order left, right, up, down,
// zeroing a speed that the table or a wall blocks.
void MoveShip(RaceState& state);

// Advances the next checkpoint, the checkpoints passed and the laps from the
// ship's position.
void AdvanceCheckpoint(RaceState& state);
