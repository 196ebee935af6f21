// A run watched in the window, saved with --save-run, played back headless:
// the same report, screenshot and exit status, whichever way the window's
// run ended (Escape, a signal, the display taking the window away). And a
// replay played in the window: at its pace, until a key takes over.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // --cycle's spaces are among the keys the replay holds.
    std::ifstream in(saved.replay);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" 32 0\n"), std::string::npos) << text.substr(0, 200);
    ExpectPlaysBackAs(saved, status, demo.out());
  }
}

// A headless run of `seconds` of clock time with a key now and then, saved.
std::string SavedHeadlessRun(const std::string& name, int seconds, const std::string& keys) {
  const std::string path = ScratchDir() + name + ".replay";
  std::vector<std::string> args = {"--headless", "--polls-per-hundredth", "20", "--max-polls",
                                   std::to_string(seconds * 2000), "--save-run", path};
  if (!keys.empty()) args.insert(args.end(), {"--keys", keys});
  EXPECT_EQ(RunVgademo(args).status, 0);
  return path;
}

// Left alone, the window plays the replay to its end at the pace its clock
// tells, --speed times it, and ends as the run saved did.
TEST(WindowReplay, APlaybackKeepsTheRecordedPaceAndEndsAsTheRunDid) {
  const std::string replay = SavedHeadlessRun("paced", 4, "1:a,3000:b");  // four seconds of clock
  const BinaryResult headless = RunVgademo({"--headless", "--play", replay, "--report"});
  const auto start = std::chrono::steady_clock::now();
  WindowRun run({"--window", "--play", replay, "--speed", "2", "--report"});
  ASSERT_TRUE(run.up()) << run.why();
  ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.demo->out(), headless.out);
  // Two seconds at twice the pace; held back, never ahead of it.
  EXPECT_GE(seconds, 1.8);
}

// The user's first key ends the playback and is taken by it; the run is the
// user's from there. Escape during the playback ends the program.
TEST(WindowReplay, AKeyHandsTheRunOverAndEscapeEndsIt) {
  const std::string replay = SavedHeadlessRun("handed_over", 60, "");  // a minute of effect 1
  {
    WindowRun run({"--window", "--play", replay, "--report"});
    ASSERT_TRUE(run.up()) << run.why();
    Pause(500);
    run.demo->Press({"a"});  // ends the playback: effect 1 goes on
    Pause(500);
    run.demo->Press({"b", "c"});  // the user's: effects 2 and 3
    Pause(300);
    run.demo->Press({"Escape"});
    ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
    EXPECT_NE(run.demo->out().find("\"end\": \"escape\""), std::string::npos) << run.demo->out();
    EXPECT_EQ(ReportNumber(run.demo->out(), "effect"), 3) << run.demo->out();
  }
  WindowRun run({"--window", "--play", replay, "--report"});
  ASSERT_TRUE(run.up()) << run.why();
  Pause(500);
  run.demo->Press({"Escape"});
  ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  EXPECT_EQ(ReportNumber(run.demo->out(), "effect"), 1) << run.demo->out();
  EXPECT_EQ(ReportLastKey(run.demo->out()), std::vector<int>{27});
}

}  // namespace
}  // namespace vgademo::testing
