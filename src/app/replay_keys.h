#pragma once
// --print-keys: the headless command line that makes the run a replay
// holds, where its clock readings are those of the headless clock (a start
// and a step every N polls) and its keys have names, so that a short replay
// can become a recorded case of the tests.
#include <optional>
#include <string>
#include <vector>

#include "app/replay.h"

namespace vgademo {

// The arguments, one an item, from --headless on; nullopt with the reason
// when no key script, clock and end make the same run.
std::optional<std::vector<std::string>> HeadlessArgumentsOf(const Replay& replay, std::string& why);

}  // namespace vgademo
