#pragma once

namespace vgademo {

struct Program;

// Effect 8's variables that are not common cells.
struct RingRipplesOwn {};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunRingRipples(Program& program);

}  // namespace vgademo
