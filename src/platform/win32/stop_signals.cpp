// The stop signals as the C runtime of Windows gives them: Ctrl+C (SIGINT)
// and Ctrl+Break (SIGBREAK) at the console, and SIGTERM, each noted in a
// handler the runtime calls on a thread of its own. Windows has no SIGHUP,
// and no file to wait on: the window's waits end within a frame.
#include <array>
#include <csignal>

#include "platform/posix/stop_signals.h"
#include "services/platform.h"

namespace vgademo {
namespace {

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGBREAK};

volatile std::sig_atomic_t gPending = 0;
std::array<void (*)(int), kStopSignals.size()> gPrevious;
bool gCaught = false;

void NoteSignal(int number) {
  gPending = number;
  // The runtime puts the default back before each call.
  std::signal(number, NoteSignal);
}

}  // namespace

void CatchStopSignals() {
  if (gCaught) return;
  gPending = 0;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) gPrevious[i] = std::signal(kStopSignals[i], NoteSignal);
  gCaught = true;
}

void ReleaseStopSignals() {
  if (!gCaught) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) std::signal(kStopSignals[i], gPrevious[i]);
  gCaught = false;
}

int StopSignalFd() { return -1; }

void EndRunOnStopSignal() {
  if (gPending != 0) throw RunEnded{EndReason::Signal, kSignalStatusBase + gPending};
}

}  // namespace vgademo
