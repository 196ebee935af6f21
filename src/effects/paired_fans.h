#pragma once

namespace vgademo {

struct Program;

// Effect 11's variables that are not common cells.
struct PairedFansOwn {
  float burstIndex = 0;  // bursts finished in the current group
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunPairedFans(Program& program);

}  // namespace vgademo
