// Several monitors: Debian's Xephyr with two heads side by side, joined by
// Xinerama, inside Xvfb. --root draws one picture on each, --display N puts
// the full screen on monitor N and the pointer's monitor is the default; a
// change of the monitors (a new mode, through RandR) lays the pictures anew.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "support/xvfb_session.h"
#include "window/placed_picture.h"

namespace vgademo::testing {
namespace {

constexpr int kHead = 1280, kHeadHeight = 1024;

// Two 1280x1024 heads, the second to the right of the first.
struct TwoHeads {
  VirtualDisplay host;
  VirtualDisplay heads{host, {"+xinerama", "-screen", "1280x1024", "-screen", "1280x1024"}};
};

// Waits until the root's shot shows a whole picture in each head: the
// screensaver's whole multiple, 2x, with a black border of its own.
std::string WaitForTwoPictures(const VirtualDisplay& display) {
  const unsigned long root = ScreenRoot(display);
  std::string why = "xwd gave no picture";
  for (int shot = 0; shot < 60; ++shot) {
    if (const auto image = Screenshot(display, root); image && image->width == 2 * kHead) {
      std::string left, right;
      const bool shown =
          ShowsThePicture(Cropped(*image, 0, 0, kHead, kHeadHeight), PlaceIn(kHead, kHeadHeight), 6, left) &&
          ShowsThePicture(Cropped(*image, kHead, 0, kHead, kHeadHeight), PlaceIn(kHead, kHeadHeight), 6, right);
      if (shown && Cropped(*image, 0, 0, kHead, kHeadHeight).pixels == Cropped(*image, kHead, 0, kHead, kHeadHeight).pixels) {
        return "";
      }
      why = "left head: " + left + "; right head: " + right;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return why;
}

// One run on both heads: the same picture on each, at the same moment.
TEST(Monitors, RootDrawsOnePictureOnEachMonitor) {
  TwoHeads two;
  ASSERT_EQ(two.heads.error(), "");
  RunningDemo demo({"--root", "--start", "4", "--speed", "max"}, EnvironmentFor(two.heads.name()));
  EXPECT_EQ(WaitForTwoPictures(two.heads), "") << demo.ErrSoFar();
  demo.Signal(SIGTERM);
  EXPECT_EQ(demo.Wait(), 128 + SIGTERM);
  EXPECT_EQ(demo.err(), "");
}

// The window's place on the root, from xdotool: "x,y widthxheight".
std::string GeometryOf(const VirtualDisplay& display, unsigned long window) {
  const ToolResult shape =
      RunTool({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)}, EnvironmentFor(display.name()));
  const auto field = [&](const std::string& name) {
    const std::size_t at = shape.out.find(name + "=");
    return at == std::string::npos ? std::string("?") : shape.out.substr(at + name.size() + 1, shape.out.find('\n', at) - at - name.size() - 1);
  };
  return field("X") + "," + field("Y") + " " + field("WIDTH") + "x" + field("HEIGHT");
}

TEST(Monitors, TheFullScreenTakesTheMonitorAskedForOrThePointersMonitor) {
  TwoHeads two;
  ASSERT_EQ(two.heads.error(), "");
  const std::vector<std::string> environment = EnvironmentFor(two.heads.name());
  const struct {
    std::vector<std::string> args;
    int pointerX;  // where the pointer is when it starts
    std::string geometry;
  } cases[] = {
      {{"--display", "1"}, 1900, "0,0 1280x1024"},
      {{"--display", "2"}, 100, "1280,0 1280x1024"},
      {{}, 1900, "1280,0 1280x1024"},
      {{}, 100, "0,0 1280x1024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.args.empty() ? std::string("the pointer's") : c.args[1]) + " at " + std::to_string(c.pointerX));
    RunTool({"xdotool", "mousemove", std::to_string(c.pointerX), "500"}, environment);
    std::vector<std::string> args{"--start", "4", "--speed", "max"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunningDemo demo(args, environment);
    const auto window = demo.WaitForWindow();
    ASSERT_TRUE(window) << demo.ErrSoFar();
    EXPECT_EQ(WaitForPicture(two.heads, *window, PlaceIn(kHead, kHeadHeight)), "");
    EXPECT_EQ(GeometryOf(two.heads, *window), c.geometry);
    demo.Press({"Escape"});
    EXPECT_EQ(demo.Wait(), 0) << demo.err();
  }
}

TEST(Monitors, AMonitorNumberPastTheLastIsRefusedOnceTheDisplayTellsHowMany) {
  TwoHeads two;
  ASSERT_EQ(two.heads.error(), "");
  const ToolResult result = RunTool({VGADEMO_BINARY, "--display", "3"}, EnvironmentFor(two.heads.name()));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "vgademo: option --display 3: the X display " + two.heads.name() + " has 2 monitors\n");
}

// Xvfb's one monitor given a smaller mode by RandR, as when the monitor
// that was there goes and a smaller one is left: the root's picture is laid
// on the monitor there is, and the full screen moves onto it.
TEST(Monitors, AChangeOfMonitorsLaysThePicturesOnThoseLeft) {
  for (const bool root : {true, false}) {
    SCOPED_TRACE(root ? "--root" : "full screen");
    VirtualDisplay display;
    ASSERT_EQ(display.error(), "");
    const std::vector<std::string> environment = EnvironmentFor(display.name());
    std::vector<std::string> args{"--start", "4", "--speed", "max", "--scale", "integer"};
    if (root) args.push_back("--root");
    RunningDemo demo(args, environment);
    const auto window = root ? std::optional<unsigned long>(ScreenRoot(display)) : demo.WaitForWindow();
    ASSERT_TRUE(window) << demo.ErrSoFar();
    ASSERT_EQ(WaitForPicture(display, *window, PlaceIn(1280, 1024)), "") << demo.ErrSoFar();
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{"--newmode", "1024x768", "0", "1024", "0", "0", "0", "768", "0", "0", "0"},
          {"--addmode", "screen", "1024x768"},
          {"--output", "screen", "--mode", "1024x768"}}) {
      std::vector<std::string> argv{"xrandr"};
      argv.insert(argv.end(), step.begin(), step.end());
      ASSERT_EQ(RunTool(argv, environment).status, 0) << step[0];
    }
    EXPECT_EQ(WaitForPicture(display, *window, PlaceIn(1024, 768)), "");
    if (!root) {
      EXPECT_EQ(GeometryOf(display, *window), "0,0 1024x768");
    }
    ASSERT_TRUE(demo.Alive()) << demo.ErrSoFar();
    demo.Signal(SIGTERM);
    EXPECT_EQ(demo.Wait(), 128 + SIGTERM);
    EXPECT_EQ(demo.err(), "");
  }
}

}  // namespace
}  // namespace vgademo::testing
