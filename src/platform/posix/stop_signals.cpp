#include "platform/posix/stop_signals.h"

#include <array>
#include <csignal>

#include "services/platform.h"

namespace vgademo {
namespace {

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gPending = 0;
std::array<struct sigaction, kStopSignals.size()> gPrevious;
bool gCaught = false;

void NoteSignal(int number) { gPending = number; }

}  // namespace

void CatchStopSignals() {
  if (gCaught) return;
  gPending = 0;
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait ends at once
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &action, &gPrevious[i]);
  gCaught = true;
}

void ReleaseStopSignals() {
  if (!gCaught) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &gPrevious[i], nullptr);
  gCaught = false;
}

void EndRunOnStopSignal() {
  if (gPending != 0) throw RunEnded{EndReason::Signal, kSignalStatusBase + gPending};
}

}  // namespace vgademo
