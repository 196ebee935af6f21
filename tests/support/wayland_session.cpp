/*
 * Starts a private Wayland compositor, either weston inside a virtual X display or headless sway,
 * and drives it through command-line tools for screenshots, window titles, keys and clicks. The
 * Compositor constructor makes a runtime folder, writes a config into it, starts the compositor
 * and waits until it responds; a failure on the way leaves its reason in error_. From then on
 * client_ holds the environment for programs shown on the compositor, and Tool() derives the
 * helper tools' environment from it. A WaylandRun starts the program under test in that client
 * environment.
 */
#include "support/wayland_session.h"

#include <png.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/run_binary.h"

namespace vgademo::testing {
namespace {

namespace fs = std::filesystem;

// A PNG's pixels as 0xRRGGBB; nullopt when libpng cannot read it.
std::optional<Image> DecodePng(const std::string& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (bytes.empty() || !png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  // Set between the two libpng calls: the first has read the header, and the format chosen here
  // fixes both the buffer size below and the layout the second call converts to.
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(rgb.size() / 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // The bytes 0x20, 0x40, 0x60 become 0x204060.
    image.pixels[i] = std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  }
  return image;
}

// Asks at least once, then every 50 ms. The time ready() itself takes counts too, so a slow check
// can end after the deadline, and its success still counts.
template <typename Ready>
bool WaitUntil(Ready ready, int timeoutSeconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The first file in the folder whose name starts so; empty when none.
std::string FileStartingWith(const std::string& dir, const std::string& start) {
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception, and so the empty string.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    // rfind from position 0 matches at the start of the name only. A Wayland socket has a lock
    // file beside it, wayland-1.lock for wayland-1, which must not be taken for the socket.
    if (name.rfind(start, 0) == 0 && name.find(".lock") == std::string::npos) return entry.path().string();
  }
  return "";
}

// A folder of its own under TMPDIR (not the test's scratch folder, which
// another user may not enter).
std::string MakeRuntimeDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/vgademo-wayland-XXXXXX";
  // mkdtemp writes the final name over the X's in place, and lets only the owner into the folder.
  return mkdtemp(path.data()) != nullptr ? path : "";
}

// Both written to weston's config and looked for in the screenshot, so the two cannot drift apart.
constexpr std::uint32_t kWestonBackground = 0x204060;

}  // namespace

const char* NameOf(CompositorKind kind) { return kind == CompositorKind::Weston ? "weston" : "sway"; }

Compositor::Compositor(CompositorKind kind, int width, int height, int outputs)
    : kind_(kind), runtimeDir_(MakeRuntimeDir()) {
  if (runtimeDir_.empty()) {
    error_ = "no runtime folder";
    return;
  }
  std::vector<std::string> base = EnvironmentFor(std::nullopt);
  // The compositor puts its socket in this folder and clients look the socket's name up there, so
  // both sides need the same value.
  base = With(base, "XDG_RUNTIME_DIR=" + runtimeDir_);
  if (kind == CompositorKind::Weston) {
    xvfb_.emplace();
    if (!xvfb_->error().empty()) {
      error_ = xvfb_->error();
      return;
    }
    const std::string config = runtimeDir_ + "/weston.ini";
    // std::hex makes this 0xff204060, opaque alpha first. The temporary stream closes at the end
    // of the statement, so the file is complete before weston reads it.
    std::ofstream(config) << "[shell]\nbackground-color=0xff" << std::hex << kWestonBackground
                          << "\npanel-position=none\nlocking=false\nanimation=none\nclose-animation=none\n"
                             "startup-animation=none\nfocus-animation=none\n";
    const std::string socket = "vgademo-test-" + std::to_string(getpid()) + "-" + std::to_string(xvfb_->pid());
    // --debug lets weston-screenshooter and weston-debug in.
    compositor_.emplace(std::vector<std::string>{"--config=" + config, "--backend=x11-backend.so", "--use-pixman",
                                                 "--socket=" + socket, "--idle-time=0", "--debug",
                                                 "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                                                 "--output-count=" + std::to_string(outputs)},
                        With(base, "DISPLAY=" + xvfb_->name()), "weston");
    client_ = With(base, "WAYLAND_DISPLAY=" + socket);
    // Watching the process as well ends the wait at once when weston exits early, instead of after
    // the full timeout.
    if (!WaitUntil([&] { return fs::exists(runtimeDir_ + "/" + socket) || !compositor_->Alive(); }) ||
        !compositor_->Alive()) {
      error_ = "weston did not start: install the Debian package weston";
      return;
    }
    // Started before any client connects, so that its log of the protocol has every set_title that
    // Titles() is to find.
    protocol_.emplace(std::vector<std::string>{"proto"}, client_, "weston-debug");
    // Ready once its shell has drawn the background.
    const bool shown = WaitUntil([&] {
      const auto shot = Screenshot();
      // The outputs lie side by side in one shot: two of width 800 must give 1600. The pixel
      // tested is the middle of the first.
      return shot && shot->width == width * outputs && shot->at(width / 2, height / 2) == kWestonBackground;
    });
    if (!shown) error_ = "weston's shell showed nothing";
  } else {
    // sway refuses to run as root: the user nobody runs it, in a runtime
    // folder of its own, with no XWayland.
    const std::string config = runtimeDir_ + "/sway.conf";
    {
      std::ofstream out(config);
      out << "xwayland disable\ndefault_border none\n";
      for (int output = 0; output < outputs; ++output) {
        // With width 800, HEADLESS-1 lies at 0,0 and HEADLESS-2 at 800,0.
        out << "output HEADLESS-" << output + 1 << " resolution " << width << "x" << height << " position "
            << output * width << ",0\n";
      }
    }
    std::vector<std::string> argv{"sway", "-c", config};
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      // The folder admits its owner only, so nobody must own it before sway can make its sockets
      // there.
      if (nobody == nullptr || chown(runtimeDir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        error_ = "no user nobody to run sway as";
        return;
      }
      // setpriv replaces itself with sway after changing user, so the process signalled later is
      // sway itself.
      argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                 "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
    }
    std::vector<std::string> environment = With(With(base, "WLR_BACKENDS=headless"), "WLR_RENDERER=pixman");
    environment = With(environment, "WLR_LIBINPUT_NO_DEVICES=1");
    environment = With(environment, "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs));
    const std::string program = argv.front();
    compositor_.emplace(std::vector<std::string>(argv.begin() + 1, argv.end()), environment, program);
    std::string socket;
    const bool up = WaitUntil([&] {
      // sway chooses both socket names itself, so they are found by their beginnings.
      ipcSocket_ = FileStartingWith(runtimeDir_, "sway-ipc.");
      socket = FileStartingWith(runtimeDir_, "wayland-");
      return (!ipcSocket_.empty() && !socket.empty()) || !compositor_->Alive();
    });
    if (!up || !compositor_->Alive()) {
      error_ = "sway did not start: install the Debian package sway";
      return;
    }
    client_ = With(base, "WAYLAND_DISPLAY=" + fs::path(socket).filename().string());
    // The socket file can be there before sway serves it; only an answered request shows that it
    // is ready.
    if (!WaitUntil([&] { return RunTool({"swaymsg", "-s", ipcSocket_, "-t", "get_outputs"}, Tool()).status == 0; })) {
      error_ = "sway does not answer on its IPC socket";
    }
  }
  client_ = With(client_, "SDL_VIDEODRIVER=wayland");
}

// The compositor ends before its folder goes, since its sockets and config are in there. The
// virtual display, a member, outlives this body and so outlasts weston.
Compositor::~Compositor() {
  Stop();
  protocol_.reset();
  std::error_code error;
  if (!runtimeDir_.empty()) fs::remove_all(runtimeDir_, error);
}

void Compositor::Stop() {
  if (!compositor_ || !compositor_->Alive()) return;
  compositor_->Signal(SIGTERM);
  if (compositor_->Wait(10) < 0) std::fprintf(stderr, "%s had to be killed\n", NameOf(kind_));
}

std::vector<std::string> Compositor::Tool() const {
  std::vector<std::string> environment = client_;
  // Weston's tools need the X display as well, because xdotool acts on the X server. Sway has
  // none.
  if (xvfb_) environment = With(environment, "DISPLAY=" + xvfb_->name());
  return environment;
}

std::optional<Image> Compositor::Screenshot() const {
  // A failed grim leaves no output, which DecodePng turns into nullopt.
  if (kind_ == CompositorKind::Sway) return DecodePng(RunTool({"grim", "-t", "png", "-"}, Tool()).out);
  // weston-screenshooter writes into the folder it runs in.
  const std::string dir = runtimeDir_ + "/shot";
  std::error_code error;
  // Emptied for each shot, so that the one file found below cannot be an earlier picture.
  fs::remove_all(dir, error);
  fs::create_directory(dir, error);
  if (RunTool({"env", "-C", dir, "weston-screenshooter"}, Tool()).status != 0) return std::nullopt;
  const std::string file = FileStartingWith(dir, "wayland-screenshot");
  return file.empty() ? std::nullopt : DecodePng(ReadAll(file));
}

// For sway this is the window tree of the moment, for weston the log since the start: there a
// title is still found after it has changed or its window has closed.
std::string Compositor::Titles() const {
  if (kind_ == CompositorKind::Sway) return RunTool({"swaymsg", "-s", ipcSocket_, "-t", "get_tree"}, Tool()).out;
  return protocol_ ? protocol_->OutSoFar() : "";
}

bool Compositor::WaitForTitle(const std::string& prefix, int timeoutSeconds) const {
  // sway's tree gives each window's "name"; weston's dump each set_title.
  const std::string wanted = (kind_ == CompositorKind::Sway ? "\"name\": \"" : "set_title(\"") + prefix;
  // The wanted text has no closing quote, so a longer title that starts with the prefix matches
  // too.
  return WaitUntil([&] { return Titles().find(wanted) != std::string::npos; }, timeoutSeconds);
}

void Compositor::Press(const std::vector<std::string>& keys) const {
  // Into weston's own X window, which passes them to the focused client.
  std::vector<std::string> argv{"xdotool", "search", "--sync", "--class", "^Weston Compositor$", "windowfocus", "--sync",
                                "key", "--delay", "50"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  RunTool(argv, Tool());
}

void Compositor::Click(int x, int y) const {
  // weston follows the pointer from its entry into weston's window (which
  // leaves the screen's lower rows uncovered): from below it, then in.
  RunTool({"xdotool", "mousemove", "--sync", "0", std::to_string(VirtualDisplay::kHeight - 1), "mousemove", "--sync",
           std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "1"},
          Tool());
}

bool Compositor::WaitForKeyboard() const {
  return WaitUntil([&] {
    return RunTool({"swaymsg", "-s", ipcSocket_, "-t", "get_inputs"}, Tool()).out.find("\"type\": \"keyboard\"") !=
           std::string::npos;
  });
}

bool Compositor::CloseWindow() const {
  // True means that sway accepted the command; the window may still be closing.
  return RunTool({"swaymsg", "-s", ipcSocket_, "[title=\"^vgademo\"]", "kill"}, Tool()).status == 0;
}

WaylandRun::WaylandRun(const Compositor& compositor, const std::vector<std::string>& args,
                       const std::vector<std::string>& swayKeys, const std::string& binary) {
  if (compositor.kind() == CompositorKind::Sway && !swayKeys.empty()) {
    keys.emplace(swayKeys, compositor.clientEnvironment(), "wtype");
    // Its virtual keyboard is there before the program looks for keyboards.
    compositor.WaitForKeyboard();
  }
  // Started last, so that with sway and keys given the virtual keyboard has been waited for.
  demo.emplace(args, compositor.clientEnvironment(), binary);
}

}  // namespace vgademo::testing
