#include "platform/posix/stop_signals.h"

#include <array>
#include <csignal>

#include "services/platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace vgademo {
#ifdef __EMSCRIPTEN__
namespace {

// Noted by Node's main thread while the program runs in a worker
// (src/platform/node/stop_signals.js); 0 for none, or where there is none to note it.
EM_JS(int, NodeStopSignal, (), { return globalThis.vgademoStopSignal ? globalThis.vgademoStopSignal() : 0; });

}  // namespace

void CatchStopSignals() {}
void ReleaseStopSignals() {}

void EndRunOnStopSignal() {
  // A look costs a call out of WebAssembly: one poll in 1024, still many a millisecond.
  static unsigned polls = 0;
  if (++polls % 1024 != 0) return;
  if (const int number = NodeStopSignal(); number != 0) throw RunEnded{EndReason::Signal, kSignalStatusBase + number};
}

#else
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
#endif

}  // namespace vgademo
