// A run watched in the window, saved with --save-run, played back headless:
// the same report, screenshot and exit status, whichever way the window's
// run ended (Escape, a signal, the display taking the window away).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/pictures.h"
#include "support/run_binary.h"
#include "support/xvfb_session.h"

namespace vgademo::testing {
namespace {

void Pause(int millis) { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }

struct Saved {
  std::string replay, screenshot;
};

Saved SavedFiles(const std::string& name) {
  Saved saved{ScratchDir() + name + ".replay", ScratchDir() + name + ".png"};
  std::filesystem::remove(saved.replay);
  return saved;
}

// The headless playback of `saved` against what the live run gave.
void ExpectPlaysBackAs(const Saved& saved, int status, const std::string& report) {
  ASSERT_TRUE(std::filesystem::exists(saved.replay)) << "no replay saved";
  const std::string played = saved.screenshot + ".played.png";
  const BinaryResult result = RunVgademo({"--headless", "--play", saved.replay, "--report", "--screenshot", played});
  EXPECT_EQ(result.status, status) << result.err;
  EXPECT_EQ(result.out, report);
  EXPECT_FALSE(report.empty());
  EXPECT_EQ(ReadPng(played), ReadPng(saved.screenshot));
}

TEST(WindowReplay, ARunWatchedInTheWindowPlaysBackHeadless) {
  const Saved saved = SavedFiles("window_watched");
  // Paced, so the clock moves between the readings and the keys come at
  // polls no script chose.
  WindowRun run({"--window", "--save-run", saved.replay, "--screenshot", saved.screenshot, "--report"});
  ASSERT_TRUE(run.up()) << run.why();
  Pause(600);
  run.demo->Press({"a"});
  Pause(600);
  run.demo->Press({"F3", "Left"});
  Pause(400);
  run.demo->Press({"Escape"});
  ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  ASSERT_NE(ReportNumber(run.demo->out(), "effect").value_or(1), 1) << run.demo->out();
  ExpectPlaysBackAs(saved, 0, run.demo->out());
}

std::string Hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// A screensaver's window moves on by itself and is ended from outside: the
// replay is written at those endings too, and plays back to them.
TEST(WindowReplay, AScreensaverRunEndedFromOutsidePlaysBackToItsEnd) {
  for (const bool signal : {true, false}) {
    SCOPED_TRACE(signal ? "SIGTERM" : "the window destroyed");
    VirtualDisplay display;
    ASSERT_EQ(display.error(), "");
    TestWindow window(display, 640, 480);
    ASSERT_NE(window.id(), 0u);
    const Saved saved = SavedFiles(signal ? "screensaver_signal" : "screensaver_lost");
    RunningDemo demo({"--window-id", Hex(window.id()), "--speed", "max", "--cycle", "0.5", "--save-run", saved.replay,
                      "--screenshot", saved.screenshot, "--report"},
                     EnvironmentFor(display.name()));
    Pause(1500);
    if (signal) {
      demo.Signal(SIGTERM);
    } else {
      window.Destroy();
    }
    const int status = demo.Wait();
    EXPECT_EQ(status, signal ? 128 + SIGTERM : 3) << demo.err();
    ASSERT_GE(ReportNumber(demo.out(), "effect").value_or(0), 2) << demo.out();
    ExpectPlaysBackAs(saved, status, demo.out());
  }
}

}  // namespace
}  // namespace vgademo::testing
