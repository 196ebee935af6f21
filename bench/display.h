#pragma once
// The private X server the window benchmarks share, so that their figures
// are those of the same display whatever desktop the run starts from.
#include <sys/types.h>

#include <string>

namespace vgademo::bench {

// Starts Xvfb at the first call and points this process's DISPLAY at it;
// its name (":N"), or empty with `error` saying why there is none.
std::string BenchDisplay(std::string& error);
// That X server's process; -1 when there is none.
pid_t BenchDisplayServer();

// The refresh rate the window paces its frames by on that display.
int RefreshHertz();

}  // namespace vgademo::bench
