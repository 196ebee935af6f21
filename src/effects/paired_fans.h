#pragma once

namespace vgademo {

struct Stage;

// Effect 11's variables that are not common cells.
struct PairedFansOwn {
  float burstIndex = 0;  // bursts finished in the current group
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunPairedFans(Stage& stage, PairedFansOwn& own);

}  // namespace vgademo
