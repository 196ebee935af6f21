#pragma once

namespace vgademo {

struct Program;

// Effect 10's variables that are not common cells.
struct SlidingLinesOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunSlidingLines(Program& program);

}  // namespace vgademo
