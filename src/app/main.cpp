// vgademo: the command line, the platform it selects, and the end of the run.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/output_file.h"
#include "app/print_screen.h"
#include "app/recording.h"
#include "app/replay.h"
#include "app/replay_keys.h"
#include "app/report.h"
#include "app/run.h"
#include "app/screenshot.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/window_module.h"
#if VGADEMO_WINDOW
#include "app/window_loader.h"
#endif
#include "sequencer/sequencer.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kOutputStatus = 4;

// Standard output was closed when the program started. Its descriptor then
// holds /dev/null, so that no file the program opens takes its place and
// receives the report.
bool gOutputClosed = false;

void HoldStandardStreams() {
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) != descriptor) continue;
    if (descriptor == STDOUT_FILENO) gOutputClosed = true;
  }
}

// Writes `text` to standard output; false, with a message, when it did not
// all get there (closed, full, or a reader that went away).
bool WriteOutput(const std::string& text, const char* what) {
  errno = 0;
  const bool written = !gOutputClosed && std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (!written) {
    const char* reason = gOutputClosed ? "standard output is closed" : std::strerror(errno ? errno : EIO);
    std::fprintf(stderr, "vgademo: cannot write %s: %s\n", what, reason);
  }
  return written;
}

// An output file that could not be written, and why.
void CannotWrite(const char* what, const std::string& path, const std::string& error) {
  std::fprintf(stderr, "vgademo: cannot write %s %s: %s\n", what, path.c_str(), error.c_str());
}

// Writes what the command line asked for at the end of a run; the exit
// status, which an output that failed turns to 4 only where the run itself
// ended well.
int Finish(const vgademo::CommandLine& line, const vgademo::Run& run, const vgademo::RunOutcome& outcome,
           std::unique_ptr<vgademo::OutputFile>& replayFile) {
  const vgademo::Screen& screen = run.program->stage.services.screen();
  std::string error;
  bool written = true;
  if (line.screenshotPath && !vgademo::WriteScreenshot(screen, *line.screenshotPath, error)) {
    CannotWrite("screenshot", *line.screenshotPath, error);
    written = false;
  }
  if (run.recording != nullptr && !run.recording->Finish(screen, error)) {
    CannotWrite("recording", *line.recordPath, error);
    written = false;
  }
  if (replayFile) {
    const std::string text = vgademo::FormatReplay(run.saver->Ended(outcome.reason, outcome.status));
    std::fwrite(text.data(), 1, text.size(), replayFile->stream());
    if (!replayFile->Commit(error)) {
      CannotWrite("replay", *line.saveRunPath, error);
      written = false;
    }
    replayFile.reset();
  }
  if (line.report && !WriteOutput(vgademo::FormatReport(*run.program, outcome) + "\n", "the report")) written = false;
  return outcome.status == 0 && !written ? kOutputStatus : outcome.status;
}

// --play's replay, read whole before anything is drawn; false, with the
// message, when it cannot be read or is refused.
bool LoadReplay(const vgademo::CommandLine& line, std::optional<vgademo::Replay>& replay) {
  if (!line.playPath) return true;
  // Far more than a day's run; a file without end (a device) stops here.
  constexpr std::size_t kLargestReplay = std::size_t{256} << 20;
  const std::string& path = *line.playPath;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text, error;
  if (file != nullptr) {
    char buffer[65536];
    for (std::size_t n; text.size() <= kLargestReplay && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      text.append(buffer, n);
    }
    if (std::ferror(file)) error = std::strerror(errno);
    std::fclose(file);
  } else {
    error = std::strerror(errno);
  }
  if (error.empty() && text.size() > kLargestReplay) error = "too large for a replay";
  if (error.empty()) {
    if (auto read = vgademo::ReadReplay(text, VGADEMO_VERSION, error)) replay = std::move(*read);
  }
  if (!replay) {
    std::fprintf(stderr, "vgademo: replay %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  const auto& maxPolls = line.headlessOptions.maxPolls;
  if (maxPolls && *maxPolls > replay->end.poll) {
    std::fprintf(stderr, "vgademo: option --max-polls %llu goes past the end of replay %s at poll %llu\n",
                 static_cast<unsigned long long>(*maxPolls), path.c_str(),
                 static_cast<unsigned long long>(replay->end.poll));
    return false;
  }
  return true;
}

// The file --save-run writes, made before the run so that a path it cannot
// write stops the program at once; false when it cannot.
bool StartSaving(const vgademo::CommandLine& line, std::unique_ptr<vgademo::OutputFile>& file) {
  if (!line.saveRunPath) return true;
  std::string error;
  file = vgademo::OutputFile::Create(*line.saveRunPath, error);
  if (!file) CannotWrite("replay", *line.saveRunPath, error);
  return file != nullptr;
}

// The recording the command line asks for, made before the run so that a
// path it cannot write stops the program at once; false when it cannot.
bool StartRecording(const vgademo::CommandLine& line, int refreshHertz, std::unique_ptr<vgademo::Recording>& recording) {
  if (!line.recordPath) return true;
  std::string error;
  recording = vgademo::Recording::Create(*line.recordPath, line.recordScale, refreshHertz, error);
  if (!recording) CannotWrite("recording", *line.recordPath, error);
  return recording != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vgademo;
  HoldStandardStreams();
  // A reader that goes away makes writing fail with EPIPE, reported like any
  // other failed write, instead of ending the program in silence.
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  const auto line =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error, std::getenv(kScreensaverWindowVariable));
  if (!line) {
    std::fprintf(stderr, "vgademo: %s\n", error.c_str());
    return kUsageStatus;
  }
  if (line->help) return WriteOutput(UsageText(), "the help") ? 0 : kOutputStatus;
  if (line->version) return WriteOutput("vgademo " VGADEMO_VERSION "\n", "the version") ? 0 : kOutputStatus;

  std::optional<Replay> replay;
  if (!LoadReplay(*line, replay)) return kUsageStatus;
  if (line->printKeys) {
    const auto args = HeadlessArgumentsOf(*replay, error);
    if (!args) {
      std::fprintf(stderr, "vgademo: replay %s: no key script makes this run: %s\n", line->playPath->c_str(),
                   error.c_str());
      return kUsageStatus;
    }
    std::string text;
    for (const std::string& arg : *args) text += arg + "\n";
    return WriteOutput(text, "the key script") ? 0 : kOutputStatus;
  }
  std::unique_ptr<OutputFile> replayFile;
  std::unique_ptr<Recording> recording;
  if (line->headless) {
    if (!StartSaving(*line, replayFile)) return kOutputStatus;
    if (!StartRecording(*line, Recording::kHeadlessRefreshHertz, recording)) return kOutputStatus;
    HeadlessPlatform platform(line->headlessOptions);
    const auto run = std::make_unique<Run>(platform, *line, std::move(recording), replay ? &*replay : nullptr);
    return Finish(*line, *run, run->Go(), replayFile);
  }

#if !VGADEMO_WINDOW
  std::fprintf(stderr, "vgademo: this build has no window; run it with --headless\n");
  return kNoDisplayStatus;
#else
  int status = 0;
  // A playback keeps the recorded pace itself, --speed times it.
  WindowOptions windowOptions = line->windowOptions;
  if (replay) windowOptions.speed.reset();
  const auto window = OpenWindow(windowOptions, error, status);
  if (!window) {
    std::fprintf(stderr, "vgademo: %s\n", error.c_str());
    return status;
  }
  if (!StartSaving(*line, replayFile)) return kOutputStatus;
  if (!StartRecording(*line, window->refreshHertz(), recording)) return kOutputStatus;
  const auto run = std::make_unique<Run>(*window, *line, std::move(recording), replay ? &*replay : nullptr);
  window->OnDisplayLost([&](const RunEnded& ended) {
    return Finish(*line, *run, {ended.reason, ended.status, std::nullopt}, replayFile);
  });
  if (run->player) {
    run->player->Watch({line->windowOptions.speed, [&](std::int64_t deadline) { window->HoldUntil(deadline); },
                        [&] { window->PaceAt(line->windowOptions.speed); }});
  }
  const auto effect = [&] { return static_cast<int>(run->program->effectNumber); };
  window->FollowEffect(effect);
  window->OnPrintScreen([&] {
    if (!SaveScreenshot(run->program->stage.services.screen(), effect(), line->screenshotDir, error)) {
      std::fprintf(stderr, "vgademo: %s\n", error.c_str());
    }
  });
  return Finish(*line, *run, run->Go(), replayFile);
#endif
}
