#pragma once
// The end-of-run report: one JSON object that tests and bug reports read.
#include <string>

#include "sequencer/sequencer.h"

namespace vgademo {

// Every number is written so that it reads back as the same single.
std::string FormatReport(const Program& program, const RunOutcome& outcome);

}  // namespace vgademo
