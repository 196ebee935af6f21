#pragma once
#include <string>
#include <vector>

#include "support/xvfb_session.h"

namespace vgademo::testing {

// The probe build of the program (window_probe.cpp), which writes out the
// keys its polls return and can fault on demand.
inline RunSetup ProbeSetup(const std::string& layout = "", const std::vector<std::string>& assignments = {}) {
  RunSetup setup;
  setup.binary = VGADEMO_WINDOW_PROBE;
  setup.layout = layout;
  setup.assignments = assignments;
  return setup;
}

}  // namespace vgademo::testing
