// vgademo in a web page: the query chooses the run as the command line does,
// and the run's report and screen stay on window.vgademo (web/page.js).
#include <emscripten.h>

#include <string>

#include "app/command_line.h"
#include "app/replay.h"
#include "app/report.h"
#include "app/run.h"
#include "platform/headless/headless_platform.h"
#include "platform/web/canvas_platform.h"
#include "platform/web/page.h"
#include "platform/web/page_input.h"

namespace {

// The run, made once and kept as long as the page with its platforms:
// window.vgademo.screen() reads its screen after the end too, and the canvas
// keeps its place. Never freed.
vgademo::Run* gRun = nullptr;
// The page's own input, which the taps and the control bar reach; null for
// the deterministic run.
vgademo::PageInput* gInput = nullptr;

// The canvas in front of the scripted keys and virtual clock of the
// deterministic run, or of the page's own keys and clock at `speed`.
vgademo::CanvasPlatform* MakePlatform(const vgademo::CommandLine& line, std::optional<double> speed) {
  using namespace vgademo;
  const PictureScale scale = line.windowOptions.scale;
  if (line.headless) return new CanvasPlatform(*new HeadlessPlatform(line.headlessOptions), std::nullopt, scale, nullptr);
  gInput = new PageInput;
  return new CanvasPlatform(*gInput, speed, scale, &gInput->keys());
}

std::string EndLine(const vgademo::RunOutcome& outcome, std::uint64_t polls) {
  using vgademo::EndReason;
  std::string line = "The run has ended";
  switch (outcome.reason) {
    case EndReason::Escape: line += ": Escape"; break;
    case EndReason::MaxPolls: line += " after poll " + std::to_string(polls); break;
    case EndReason::Fault: line += ": " + std::string(vgademo::FaultMessage(*outcome.fault)); break;
    default: break;
  }
  return line + ". Reload the page to start again.";
}

}  // namespace

extern "C" {

// The screen's attributes, 640x480 bytes; null before a run.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vgademo_screen_pixels() {
  return gRun ? gRun->services->screen().pixels.data() : nullptr;
}

// The palette: 16 entries of red, green and blue, 6 bits each.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vgademo_screen_palette() {
  static_assert(sizeof(vgademo::Palette) == 3 * vgademo::kAttributeCount);
  return gRun ? &gRun->services->screen().palette[0].red : nullptr;
}

// The page's taps and control bar (web/page.js).
EMSCRIPTEN_KEEPALIVE void vgademo_next() {
  if (gInput) gInput->Next();
}
EMSCRIPTEN_KEEPALIVE void vgademo_end() {
  if (gInput) gInput->End();
}

}  // extern "C"

int main() {
  using namespace vgademo;
  std::string error;
  const auto line = ParseQuery(page::Query(), error);
  if (!line) {
    page::Refuse("vgademo: " + error);
    return kUsageStatus;
  }
  // A replay, read whole before anything is drawn; kept as long as the run.
  const Replay* replay = nullptr;
  if (line->playPath) {
    auto read = ReadReplay(page::ReplayText(), VGADEMO_VERSION, error);
    if (!read) {
      page::Refuse("vgademo: replay " + *line->playPath + ": " + error);
      return kUsageStatus;
    }
    replay = new Replay(std::move(*read));
  }
  // A frame starts nothing before the user has chosen it: the query is
  // checked first, so that a bad one is refused at once.
  if (line->embed) page::AwaitFocus();
  // A playback keeps the recorded pace itself, the speed times it.
  const std::optional<double> pace = line->windowOptions.speed;
  CanvasPlatform* canvas = MakePlatform(*line, replay ? std::nullopt : pace);
  gRun = new Run(*canvas, *line, nullptr, replay);
  if (gRun->player && !line->headless) {
    gRun->player->Watch({pace, [canvas](std::int64_t deadline) { canvas->HoldUntil(deadline); },
                         [canvas, pace] { canvas->PaceAt(pace); }});
  }
  canvas->FollowEffect([] { return static_cast<int>(gRun->program->effectNumber); });
  page::Started(gInput != nullptr);
  const RunOutcome outcome = gRun->Go();
  if (gRun->saver) page::Download(*line->saveRunPath, FormatReplay(gRun->saver->Ended(outcome.reason, outcome.status)));
  page::Finish(FormatReport(*gRun->program, outcome), EndLine(outcome, gRun->services->pollsMade()));
  return outcome.status;
}
