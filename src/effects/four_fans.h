#pragma once

namespace vgademo {

struct Program;

// Effect 3's variables that are not common cells.
struct FourFansOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunFourFans(Program& program);

}  // namespace vgademo
