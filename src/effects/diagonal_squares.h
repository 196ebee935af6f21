#pragma once

namespace vgademo {

struct Program;

// Effect 7's variables that are not common cells.
struct DiagonalSquaresOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunDiagonalSquares(Program& program);

}  // namespace vgademo
