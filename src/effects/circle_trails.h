#pragma once

namespace vgademo {

struct Program;

// Effect 5's variables that are not common cells.
struct CircleTrailsOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunCircleTrails(Program& program);

}  // namespace vgademo
