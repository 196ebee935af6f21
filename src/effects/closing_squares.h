#pragma once

namespace vgademo {

struct Stage;

// Effect 9's variables that are not common cells. Every pass sets it before
// reading it.
struct ClosingSquaresOwn {
  float cornerA = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunClosingSquares(Stage& stage, ClosingSquaresOwn& own);

}  // namespace vgademo
