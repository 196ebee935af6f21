#pragma once

namespace vgademo {

struct Program;

// Effect 6's variables that are not common cells.
struct ShrinkingWindowOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunShrinkingWindow(Program& program);

}  // namespace vgademo
