#pragma once
// The whole of what the services ask of the machine they run on. A platform
// (headless, an SDL window, a web page) implements this and nothing else;
// the services, the sequencer and the effects never see which one runs.
//
// Every call comes from the program's single flow of control. A platform that
// must pace, present or yield to an event loop does it inside these calls; a
// platform ends the run early by throwing RunEnded from any of them.
#include <cstdint>
#include <string_view>

#include "services/exit_status.h"
#include "services/keyboard.h"
#include "services/screen.h"

namespace vgademo {

// What a request did, for platforms that model the time the work takes.
enum class Request : std::uint8_t {
  SetScreenMode,
  ClearScreen,
  Line,
  Box,
  FillBox,
  Circle,
  Pixel,
  PaletteChange,
  PauseTurn,  // one turn of an effect's counted empty pause
};

// DisplayLost: the display destroyed the window or the connection to it was lost.
enum class EndReason : std::uint8_t { Escape, MaxPolls, Fault, WindowClosed, Signal, DisplayLost };

// Thrown to end the run; the run's caller turns it into the exit status.
struct RunEnded {
  EndReason reason;
  int status;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // After every screen, palette or pause request: the screen as it now
  // stands and how many pixels the request touched (0 for palette changes and
  // pause turns). A paced platform presents frames and sleeps here.
  virtual void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) = 0;
  // Before every keyboard poll: move keys that have arrived into the buffer.
  virtual void FillTypeAhead(TypeAhead& typeAhead) = 0;
  // After every keyboard poll, numbered from 1 since the program started.
  virtual void AfterPoll(std::uint64_t pollNumber) = 0;
  // The time of day in hundredths of a second since midnight, 0..8639999.
  virtual std::int32_t TimeOfDayHundredths() = 0;
  // A fault stopped the program: show the message and the return prompt and
  // wait for a key where there is a user to press one.
  virtual void ShowFault(const Screen& screen, std::string_view message) = 0;
  // Back to the mode the program started in. May be called more than once.
  virtual void RestoreStartMode() = 0;
};

}  // namespace vgademo
