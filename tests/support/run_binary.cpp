#include "support/run_binary.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vgademo::testing {
namespace {

constexpr auto kRunTimeout = std::chrono::seconds(120);

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TempPath(const char* tag) {
  std::string path = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/vgademo_") + tag + "_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

}  // namespace

BinaryResult RunVgademo(const std::vector<std::string>& args) {
  const std::string outPath = TempPath("out"), errPath = TempPath("err");
  std::vector<std::string> argvStrings{VGADEMO_BINARY};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  BinaryResult result{-1, "", ""};
  bool timedOut = false;
  if (spawned == 0) {
    // A run that stops polling would never end: fail it instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
        timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.status = timedOut ? kTimedOut : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  result.out = ReadAll(outPath);
  result.err = ReadAll(errPath);
  if (timedOut) result.err += "\n[the run did not end within the time limit and was killed]";
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

std::optional<double> ReportNumber(const std::string& report, const std::string& field) {
  const std::string key = "\"" + field + "\": ";
  const std::size_t at = report.find(key);
  if (at == std::string::npos) return std::nullopt;
  const char* start = report.c_str() + at + key.size();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  if (end == start) return std::nullopt;
  return value;
}

std::vector<int> ReportLastKey(const std::string& report) {
  std::vector<int> codes;
  const std::size_t at = report.find("\"last_key\": [");
  if (at == std::string::npos) return codes;
  std::istringstream in(report.substr(at + 13, report.find(']', at) - at - 13));
  int code = 0;
  char comma = 0;
  while (in >> code) {
    codes.push_back(code);
    in >> comma;
  }
  return codes;
}

}  // namespace vgademo::testing
