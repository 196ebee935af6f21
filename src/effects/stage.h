#pragma once
// What every effect works with: the services, the common cells, and the
// result of its latest keyboard poll. An effect returns as soon as a poll
// finds a key, leaving the key here for the sequencer to act on.
#include <string>

#include "effects/cells.h"
#include "services/services.h"

namespace vgademo {

struct Stage {
  explicit Stage(Services& services_) : services(services_) {}

  Services& services;
  Cells cells;
  // The sequencer's lastKey: what the latest poll returned.
  std::string lastKey;

  // The keyboard poll: lastKey <- PollKey(). True when a key came: the effect
  // then returns at once, and the sequencer dispatches it.
  bool KeyPressed() {
    lastKey = services.PollKey();
    return !lastKey.empty();
  }
};

}  // namespace vgademo
