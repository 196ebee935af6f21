#pragma once

namespace vgademo {

struct Program;

// Effect 2's variables that are not common cells.
struct CentreFansOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunCentreFans(Program& program);

}  // namespace vgademo
