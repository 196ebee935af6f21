// Every way the window's run ends: Escape, the window's close, SIGINT,
// SIGTERM and SIGHUP while it draws paced or unpaced, each way off the fault
// screen, and the display taking the window or itself away. Each ends at
// once with its status, leaves no window and no process behind, and leaves
// the screen as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/common/font_8x16.h"
#include "support/run_binary.h"
#include "window/probe_setup.h"

namespace vgademo::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPrompt = "Hit any key to return to system";
// Far above the second an ending should take, so a loaded machine cannot
// fail it; the time measured is printed.
constexpr double kEndingLimitMillis = 5000;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

enum class Action { Key, Close, Signal };

struct EndingCase {
  const char* name;
  std::vector<std::string> args;
  bool fault;  // the probe, ended from the fault screen of its 30th poll
  Action action;
  int signal;  // for Action::Signal
  int status;
  const char* end;  // the report's end, for the program's own runs
};

// Ends a run as the case says; the milliseconds from the action to the exit.
double EndRun(WindowRun& run, const EndingCase& c) {
  const auto start = Clock::now();
  switch (c.action) {
    case Action::Key: run.demo->Press({"Escape"}); break;
    case Action::Close: EXPECT_TRUE(CloseWindow(run.display, *run.window)); break;
    case Action::Signal: run.demo->Signal(c.signal); break;
  }
  EXPECT_EQ(run.demo->Wait(), c.status) << run.demo->err();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Nothing of the run is left on the display or among the processes.
void ExpectNothingLeft(const WindowRun& run) {
  const std::vector<std::string> environment = EnvironmentFor(run.display.name());
  EXPECT_NE(RunTool({"xdotool", "search", "--name", kWindowTitle}, environment).status, 0) << "a window is left";
  const ToolResult geometry = RunTool({"xdotool", "getdisplaygeometry"}, environment);
  EXPECT_EQ(geometry.out, std::to_string(VirtualDisplay::kWidth) + " " + std::to_string(VirtualDisplay::kHeight) + "\n");
  EXPECT_TRUE(run.demo->Survivors().empty()) << "a process it started is still running";
}

TEST(WindowEnding, EveryEndingIsQuickWithItsStatusAndLeavesNothing) {
  const EndingCase cases[] = {
      {"Escape, full screen, unpaced", {"--speed", "max", "--report"}, false, Action::Key, 0, 0, "escape"},
      {"Escape, paced", {"--window", "--report"}, false, Action::Key, 0, 0, "escape"},
      {"close, unpaced", {"--window", "--speed", "max", "--report"}, false, Action::Close, 0, 0, "window-closed"},
      {"SIGINT, full screen, unpaced", {"--speed", "max", "--report"}, false, Action::Signal, SIGINT, 130, "signal"},
      {"SIGTERM, unpaced", {"--window", "--speed", "max", "--report"}, false, Action::Signal, SIGTERM, 143, "signal"},
      {"SIGHUP, unpaced", {"--window", "--speed", "max", "--report"}, false, Action::Signal, SIGHUP, 129, "signal"},
      {"SIGTERM, at a tenth of classic speed", {"--window", "--speed", "0.1", "--report"}, false, Action::Signal,
       SIGTERM, 143, "signal"},
      {"fault screen, Escape, full screen", {"--speed", "max"}, true, Action::Key, 0, 1, nullptr},
      {"fault screen, close", {"--window", "--speed", "max"}, true, Action::Close, 0, 1, nullptr},
      {"fault screen, SIGINT", {"--window", "--speed", "max"}, true, Action::Signal, SIGINT, 130, nullptr},
      {"fault screen, SIGTERM", {"--window", "--speed", "max"}, true, Action::Signal, SIGTERM, 143, nullptr},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    RunSetup setup;
    if (c.fault) {
      args.insert(args.begin(), {"--fault-at-poll", "30"});
      setup = ProbeSetup();
    }
    WindowRun run(args, setup);
    ASSERT_TRUE(run.up()) << run.why();
    if (c.fault) {
      ASSERT_TRUE(run.demo->WaitForErr(kPrompt)) << run.demo->ErrSoFar();
    }
    // Well into the drawing; or past the fault screen's start, which sets
    // aside the keys that came before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_FALSE(run.demo->Processes().empty()) << "the run is not found among the processes";
    const double millis = EndRun(run, c);
    std::printf("  %-40s status %3d after %6.0f ms\n", c.name, c.status, millis);
    EXPECT_LT(millis, kEndingLimitMillis);
    if (c.end != nullptr) {
      EXPECT_TRUE(Has(run.demo->out(), std::string("\"end\": \"") + c.end + "\"")) << run.demo->out();
    }
    if (c.fault) {
      EXPECT_TRUE(Has(run.demo->err(), "Illegal function call\n" + std::string(kPrompt) + "\n")) << run.demo->err();
    }
    ExpectNothingLeft(run);
  }
}

TEST(WindowEnding, EscapeEndsAtOnceWhereEffectsDrawLongWithoutPolling) {
  // Five keys and an Escape typed ahead take the run on to effect 6, through
  // effect 3's upper fan and effect 4's wanderer, and effect 6 begins by
  // painting its window black: all line by line without a poll, at a tenth
  // of classic speed 8.6 seconds or more (6.7 for effect 6's least window).
  WindowRun run({"--window", "--speed", "0.1"}, ProbeSetup());
  ASSERT_TRUE(run.up()) << run.why();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = Clock::now();
  run.demo->Press({"a", "a", "a", "a", "a", "Escape"});
  EXPECT_EQ(run.demo->Wait(120), 0) << run.demo->err();
  const double millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("  Escape after five keys ended the run %.0f ms after the first\n", millis);
  EXPECT_LT(millis, kEndingLimitMillis);
  // Still one key a poll, in order, each starting the next effect.
  EXPECT_EQ(run.demo->out(), "key 97\nkey 97\nkey 97\nkey 97\nkey 97\nkey 27\n");
}

TEST(WindowEnding, TheFaultScreenShowsItsTextAndWaitsForARealKey) {
  WindowRun run({"--fault-at-poll", "30", "--window", "--speed", "max"}, ProbeSetup());
  ASSERT_TRUE(run.up()) << run.why();
  ASSERT_TRUE(run.demo->WaitForErr(kPrompt)) << run.demo->ErrSoFar();

  // The message on the top row and the prompt below it, white on black,
  // each glyph pixel a 2x2 block in the 1280x960 window.
  const std::string rows[] = {"Illegal function call", kPrompt};
  const auto shows = [&](const Image& image) {
    for (int row = 0; row < 2; ++row) {
      for (std::size_t column = 0; column < rows[row].size(); ++column) {
        const Glyph8x16& glyph = Glyph(rows[row][column]);
        for (int line = 0; line < 16; ++line) {
          for (int bit = 0; bit < 8; ++bit) {
            const std::uint32_t expected = (glyph[line] & (0x80 >> bit)) ? 0xFFFFFFu : 0u;
            const int x = 2 * (static_cast<int>(column) * 8 + bit), y = 2 * (row * 16 + line);
            if (image.at(x, y) != expected || image.at(x + 1, y + 1) != expected) return false;
          }
        }
      }
    }
    return true;
  };
  bool shown = false;
  for (int shot = 0; shot < 50 && !shown; ++shot) {
    const auto image = Screenshot(run.display, *run.window);
    ASSERT_TRUE(image) << "xwd gave no picture";
    shown = image->width == 1280 && image->height == 960 && shows(*image);
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(shown) << "the fault's text is not on the screen";

  // Modifiers alone do not answer the prompt.
  run.demo->Press({"shift", "ctrl", "alt", "Caps_Lock", "Caps_Lock"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_TRUE(run.demo->Alive()) << "a modifier answered the prompt";
  run.demo->Press({"space"});
  EXPECT_EQ(run.demo->Wait(), 1) << run.demo->err();
  ExpectNothingLeft(run);
}

enum class Loss { Window, Client, Server };

// The display ending the run from outside: the window destroyed by another
// client, the program's connection dropped by the server, the server gone.
// Each ends with status 3 and the program's one line, no dump of the X
// library, and the outputs written; on the fault screen too.
TEST(WindowEnding, TheDisplayGoingAwayEndsWithItsStatusAndTheOutputsWritten) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    bool fault;
    Loss loss;
  } cases[] = {
      {"window destroyed, unpaced", {"--window", "--speed", "max"}, false, Loss::Window},
      {"window destroyed, full screen, paced", {}, false, Loss::Window},
      {"client killed, unpaced", {"--window", "--speed", "max"}, false, Loss::Client},
      {"client killed, paced", {"--window"}, false, Loss::Client},
      {"server gone, unpaced", {"--window", "--speed", "max"}, false, Loss::Server},
      {"server gone, full screen, paced", {}, false, Loss::Server},
      {"fault screen, window destroyed", {"--window", "--speed", "max"}, true, Loss::Window},
      {"fault screen, server gone", {"--window", "--speed", "max"}, true, Loss::Server},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = ScratchDir() + "vgademo_display_lost.png";
    std::remove(picture.c_str());
    std::vector<std::string> args = c.args;
    RunSetup setup;
    if (c.fault) {
      args.insert(args.begin(), {"--fault-at-poll", "30"});
      setup = ProbeSetup();
    } else {
      args.insert(args.end(), {"--report", "--screenshot", picture});
    }
    WindowRun run(args, setup);
    ASSERT_TRUE(run.up()) << run.why();
    if (c.fault) {
      ASSERT_TRUE(run.demo->WaitForErr(kPrompt)) << run.demo->ErrSoFar();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string displayName = run.display.name();
    const auto start = Clock::now();
    switch (c.loss) {
      case Loss::Window: ASSERT_TRUE(DestroyWindow(run.display, *run.window)); break;
      case Loss::Client: ASSERT_TRUE(KillClient(run.display, *run.window)); break;
      case Loss::Server: run.display.Stop(); break;
    }
    EXPECT_EQ(run.demo->Wait(), 3) << run.demo->err();
    const double millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("  %-40s after %6.0f ms\n", c.name, millis);
    EXPECT_LT(millis, kEndingLimitMillis);

    const std::string line = c.loss == Loss::Window ? "vgademo: the display destroyed the window\n"
                                                    : "vgademo: lost the display " + displayName + "\n";
    const std::string before = c.fault ? "Illegal function call\n" + std::string(kPrompt) + "\n" : "";
    EXPECT_EQ(run.demo->err(), before + line);
    if (!c.fault) {
      EXPECT_TRUE(Has(run.demo->out(), "\"end\": \"display-lost\"")) << run.demo->out();
      std::FILE* file = std::fopen(picture.c_str(), "rb");
      ASSERT_NE(file, nullptr) << "no screenshot";
      unsigned char signature[8] = {};
      EXPECT_EQ(std::fread(signature, 1, sizeof signature, file), sizeof signature);
      std::fclose(file);
      EXPECT_EQ(signature[1], 'P');
      EXPECT_EQ(signature[2], 'N');
      EXPECT_EQ(signature[3], 'G');
    }
    EXPECT_TRUE(run.demo->Survivors().empty());
    if (c.loss != Loss::Server) ExpectNothingLeft(run);
  }
}

// The check above cannot be fooled either way: a helper still ending a moment
// after the run (as a sanitizer's symbolizer does) is waited for, one left
// behind is found.
TEST(WindowEnding, TheSurvivorCheckWaitsForAHelperEndingAndFindsOneLeft) {
  const struct {
    const char* name;
    const char* script;
    bool left;
  } cases[] = {
      {"a helper ending half a second after the run", "sleep 0.5 & exit 0", false},
      {"a helper left running", "sleep 30 & exit 0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningDemo run({"-c", c.script}, EnvironmentFor(std::nullopt), "sh");
    EXPECT_EQ(run.Wait(), 0);
    const std::vector<int> survivors = run.Survivors(std::chrono::seconds(2));
    EXPECT_EQ(survivors.empty(), !c.left);
    for (const int pid : survivors) kill(pid, SIGKILL);
  }
}

}  // namespace
}  // namespace vgademo::testing
