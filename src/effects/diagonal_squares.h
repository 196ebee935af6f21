#pragma once

namespace vgademo {

struct Stage;

// Effect 7 keeps nothing of its own: every variable is a common cell, and
// each cycle sets all of them before reading them. Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunDiagonalSquares(Stage& stage);

}  // namespace vgademo
