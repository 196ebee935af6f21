#pragma once
// The end-of-run report: one JSON object that tests and bug reports read.
#include <string>

#include <optional>
#include <string_view>

#include "sequencer/sequencer.h"

namespace vgademo {

// How a run ended, as the report and a replay name it: "escape", "max-polls"...
std::string_view EndName(EndReason reason);
std::optional<EndReason> EndNamed(std::string_view name);

// Every number is written so that it reads back as the same single.
std::string FormatReport(const Program& program, const RunOutcome& outcome);

}  // namespace vgademo
