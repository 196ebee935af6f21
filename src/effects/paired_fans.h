#pragma once

namespace vgademo {

struct Program;

// Effect 11's variables that are not common cells.
struct PairedFansOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunPairedFans(Program& program);

}  // namespace vgademo
