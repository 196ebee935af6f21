#pragma once
// The private X server the window benchmarks share, so that their figures
// are those of the same display whatever desktop the run starts from.
#include <string>

namespace vgademo::bench {

// Starts Xvfb at the first call and points this process's DISPLAY at it;
// its name (":N"), or empty with `error` saying why there is none.
std::string BenchDisplay(std::string& error);

// The refresh rate the window paces its frames by on that display.
int RefreshHertz();

}  // namespace vgademo::bench
