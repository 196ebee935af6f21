#pragma once
// SIGINT, SIGTERM and SIGHUP end a run through the same path as Escape: the
// platform notices the signal at its next safe point (a keyboard poll, or
// the window's pump of its events, waits included) and ends the run with 128 + its number, so the outputs are
// written and the desktop comes back.

namespace vgademo {

// Catches the three signals until ReleaseStopSignals, which puts back the
// handlers that were there before. A wait they interrupt ends at once.
void CatchStopSignals();
void ReleaseStopSignals();

// Ends the run (RunEnded, 128 + the number) when one of them came.
void EndRunOnStopSignal();

// Readable once one of them has come, to wait on beside other files, as a
// signal delivered to another thread interrupts no wait of this one; -1
// where there is none.
int StopSignalFd();

}  // namespace vgademo
