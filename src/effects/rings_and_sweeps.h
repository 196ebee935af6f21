#pragma once

namespace vgademo {

struct Program;

// Effect 12's variables that are not common cells.
struct RingsAndSweepsOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunRingsAndSweeps(Program& program);

}  // namespace vgademo
