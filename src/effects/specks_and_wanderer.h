#pragma once

namespace vgademo {

struct Program;

// Effect 4's variables that are not common cells.
struct SpecksAndWandererOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunSpecksAndWanderer(Program& program);

}  // namespace vgademo
