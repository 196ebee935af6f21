#pragma once
// A run on a platform, with the layers the command line asks for in front of
// it: the lead-in of --start nearest the platform (its keys count as typed),
// then --cycle's moves, or in place of both a replay played back; then the
// saving of the run, which sees every key whatever its source; then the
// recording, which sees every request. It lives on the heap: the screen
// alone would take more than a small stack has.
#include <memory>
#include <vector>

#include "app/command_line.h"
#include "app/recording.h"
#include "app/replay.h"
#include "sequencer/sequencer.h"
#include "services/services.h"

namespace vgademo {

// The run's first effect: --start's, or with --start random the one the
// time of day names as the platform reads it before the first request
// (headless: --time's), so that the program's generator is never drawn from
// and a headless run stays the same each time.
int StartEffectOf(const CommandLine& line, Platform& platform);

struct Run {
  // `replay`, when given, outlives the run.
  Run(Platform& platform, const CommandLine& line, std::unique_ptr<Recording> recording, const Replay* replay = nullptr);

  RunOutcome Go() { return RunProgram(*program, *top); }

  std::unique_ptr<Recording> recording;
  std::vector<std::unique_ptr<Platform>> layers;
  ReplayPlayer* player = nullptr;  // among the layers, with a replay
  ReplaySaver* saver = nullptr;    // among the layers, with --save-run
  Platform* top;  // the platform the services talk to
  std::unique_ptr<Services> services;
  std::unique_ptr<Program> program;
};

}  // namespace vgademo
