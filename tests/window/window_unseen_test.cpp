// Nothing is drawn where nothing is seen: while the window is wholly covered,
// minimised or unmapped, the run pauses and the program sleeps, waking about
// once a second; seen again, it shows the whole picture at once and goes on.
// Its own window covered by another and minimised, and another client's
// window unmapped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/process_usage.h"
#include "support/run_binary.h"
#include "support/xvfb_session.h"

namespace vgademo::testing {
namespace {

using namespace std::chrono_literals;

pid_t PidOf(const VirtualDisplay& display, unsigned long window) {
  return static_cast<pid_t>(
      std::atoi(RunTool({"xdotool", "getwindowpid", std::to_string(window)}, EnvironmentFor(display.name())).out.c_str()));
}

// Wake-ups of the process over a while.
std::uint64_t WakeupsOver(pid_t pid, std::chrono::milliseconds span) {
  const auto before = UsageOf(pid);
  std::this_thread::sleep_for(span);
  const auto after = UsageOf(pid);
  return before && after ? after->wakeups - before->wakeups : ~std::uint64_t{0};
}

// Whether a shot of the window shows any colour but black, within some seconds.
bool ShowsSomething(const VirtualDisplay& display, unsigned long window) {
  for (int shot = 0; shot < 50; ++shot) {
    if (const auto image = Screenshot(display, window)) {
      for (const std::uint32_t pixel : image->pixels) {
        if (pixel != 0) return true;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// A frame at classic speed wakes the program at least once; paused, it
// wakes about once a second, to ask the monitor's state.
constexpr std::uint64_t kMostWakeupsPaused = 8;

TEST(WindowUnseen, ACoveredOrMinimisedWindowPausesTheRunAndComesBackWhole) {
  RunSetup managed;
  managed.windowManager = true;  // which minimises the window
  WindowRun run({"--window", "--start", "4"}, managed);  // specks: something changes every frame
  ASSERT_TRUE(run.up()) << run.why();
  const pid_t pid = PidOf(run.display, *run.window);
  ASSERT_GT(pid, 0);
  EXPECT_GT(WakeupsOver(pid, 2s), 60u) << "the run does not go on while seen";

  {
    TestWindow cover(run.display, VirtualDisplay::kWidth, VirtualDisplay::kHeight);
    ASSERT_NE(cover.id(), 0u);
    std::this_thread::sleep_for(500ms);
    EXPECT_LE(WakeupsOver(pid, 3s), kMostWakeupsPaused) << "covered, it still runs";
  }
  EXPECT_TRUE(ShowsSomething(run.display, *run.window)) << "uncovered, it shows nothing";
  EXPECT_GT(WakeupsOver(pid, 2s), 60u) << "uncovered, it does not go on";

  run.demo->Xdotool({"windowminimize", std::to_string(*run.window)});
  std::this_thread::sleep_for(500ms);
  EXPECT_LE(WakeupsOver(pid, 3s), kMostWakeupsPaused) << "minimised, it still runs";
  run.demo->Xdotool({"windowactivate", std::to_string(*run.window)});
  EXPECT_TRUE(ShowsSomething(run.display, *run.window)) << "restored, it shows nothing";
  EXPECT_GT(WakeupsOver(pid, 2s), 60u) << "restored, it does not go on";

  run.demo->Press({"Escape"});
  EXPECT_EQ(run.demo->Wait(), 0) << run.demo->err();
}

TEST(WindowUnseen, AnotherClientsWindowUnmappedPausesTheRun) {
  VirtualDisplay display;
  ASSERT_EQ(display.error(), "");
  TestWindow target(display, 800, 600);
  ASSERT_NE(target.id(), 0u);
  RunningDemo demo({"--window-id", std::to_string(target.id()), "--start", "4"}, EnvironmentFor(display.name()));
  ASSERT_TRUE(ShowsSomething(display, target.id())) << demo.ErrSoFar();
  std::this_thread::sleep_for(500ms);
  const auto pid = static_cast<pid_t>(demo.Survivors().empty() ? 0 : demo.Survivors().front());
  ASSERT_GT(pid, 0);
  EXPECT_GT(WakeupsOver(pid, 2s), 60u);
  demo.Xdotool({"windowunmap", std::to_string(target.id())});
  std::this_thread::sleep_for(500ms);
  EXPECT_LE(WakeupsOver(pid, 3s), kMostWakeupsPaused) << "unmapped, it still runs";
  demo.Xdotool({"windowmap", std::to_string(target.id())});
  EXPECT_TRUE(ShowsSomething(display, target.id())) << "mapped again, it shows nothing";
  EXPECT_GT(WakeupsOver(pid, 2s), 60u) << "mapped again, it does not go on";
  demo.Signal(SIGTERM);
  EXPECT_EQ(demo.Wait(), 128 + SIGTERM) << demo.err();
}

}  // namespace
}  // namespace vgademo::testing
