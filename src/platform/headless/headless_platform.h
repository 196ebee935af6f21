#pragma once
// A deterministic machine: a virtual screen, a scripted keyboard and a clock
// driven by the number of polls. Nothing is shown and nothing waits, so the
// same options always give the same run.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/headless/key_script.h"
#include "services/platform.h"

namespace vgademo {

struct HeadlessOptions {
  std::vector<ScriptedKey> keys;
  std::optional<std::uint64_t> maxPolls;
  std::int32_t startHundredths = 12 * 60 * 60 * 100;  // 12:00:00.00
  std::uint64_t pollsPerHundredth = 0;                // 0: the clock stands still
};

class HeadlessPlatform final : public Platform {
 public:
  // Catches the stop signals for as long as it lives: a signal ends the run
  // at the next poll.
  explicit HeadlessPlatform(HeadlessOptions options);
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // Drawing between polls takes microseconds here: the signal waits for the
  // poll, and a drawing request pays nothing for it.
  void AfterRequest(const Screen&, Request, std::uint32_t) override {}
  void FillTypeAhead(TypeAhead& typeAhead) override;
  void AfterPoll(std::uint64_t pollNumber) override;
  std::int32_t TimeOfDayHundredths() override;
  void ShowFault(const Screen& screen, std::string_view message) override;
  void RestoreStartMode() override {}

 private:
  HeadlessOptions options_;
  std::size_t nextKey_ = 0;  // into options_.keys, sorted by poll
  std::uint64_t pollsMade_ = 0;
};

}  // namespace vgademo
