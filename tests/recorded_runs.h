#pragma once
// The recorded headless runs of tests/replay: NAME.args holds a run's
// arguments, one a line, and NAME.json the report it must give.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vgademo::testing {

inline const std::filesystem::path kReplayDir = VGADEMO_REPLAY_DIR;

inline std::vector<std::string> ReplayArguments(const std::string& name) {
  std::ifstream in(kReplayDir / (name + ".args"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

inline std::vector<std::string> ReplayNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kReplayDir)) {
    if (entry.path().extension() == ".args") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vgademo::testing
