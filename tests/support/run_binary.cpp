/*
 * Runs the vgademo binary by fork and exec with its output in temporary files, polls until it ends
 * or its time is up, and returns its status and text. What the child needs is built in the parent
 * first, so the child has no memory to allocate before exec. The report readers then find values
 * in that text by searching for the quoted key, without parsing the whole. The scratch folder is
 * the one thing kept from call to call.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>


namespace vgademo::testing {
namespace {

constexpr auto kRunTimeout = std::chrono::seconds(120);

std::string TempPath(const char* tag) {
  std::string path = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/vgademo_") + tag + "_XXXXXX";
  // mkstemp writes the chosen name into the string and creates the file, which reserves the name.
  // The child later opens it by path without O_CREAT.
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

}  // namespace

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string& ScratchDir() {
  // Made at first use, removed with what it holds when the process ends.
  static const struct Scratch {
    Scratch() {
      std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/vgademo_test_XXXXXX");
      if (mkdtemp(pattern.data()) != nullptr) path = pattern + "/";
    }
    ~Scratch() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path = "/tmp/";
  } scratch;
  return scratch.path;
}

BinaryResult RunVgademo(const std::vector<std::string>& args, const RunConditions& conditions) {
  const std::string outPath = TempPath("out"), errPath = TempPath("err");
  std::vector<std::string> argvStrings{VGADEMO_BINARY};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  // These pointers lead into argvStrings, so it must be complete by now: a later insertion could
  // move the strings and leave the pointers dangling. The same holds for envp.
  std::vector<char*> argv;
  for (std::string& arg : argvStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The environment, made before the fork.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  if (!conditions.preload.empty()) environment.push_back("LD_PRELOAD=" + conditions.preload);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int gone[2] = {-1, -1};  // a pipe whose reader has gone
  if (conditions.output == Output::ReaderGone && pipe(gone) != 0) return {-1, "", "pipe failed"};
  const pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
    int out = -1;
    switch (conditions.output) {
      case Output::Captured: out = open(outPath.c_str(), O_WRONLY | O_TRUNC); break;
      case Output::Full: out = open("/dev/full", O_WRONLY); break;
      case Output::ReaderGone: out = gone[1]; break;
      case Output::Closed: break;
    }
    // The child's own read end counts as a reader, so it has to go for a write to fail with
    // SIGPIPE or EPIPE.
    if (gone[0] >= 0) close(gone[0]);
    dup2(in, 0);
    dup2(err, 2);
    if (out >= 0) dup2(out, 1);
    else close(1);
    // Set before execve, since the kernel lays out the new program's stack under the limit then in
    // force. The hard limit is lowered too, so an unprivileged program cannot raise it again.
    if (conditions.stackBytes) {
      const rlimit limit{*conditions.stackBytes, *conditions.stackBytes};
      setrlimit(RLIMIT_STACK, &limit);
    }
    // The order matters: once setuid has given up root, changing the groups would be refused.
    // Status 126 tells this failure from 127, a failed execve.
    if (conditions.user && (setgroups(0, nullptr) != 0 || setgid(conditions.user->second) != 0 ||
                            setuid(conditions.user->first) != 0)) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (gone[0] >= 0) {
    close(gone[0]);
    close(gone[1]);
  }
  BinaryResult result{-1, "", ""};
  bool timedOut = false;
  if (pid > 0) {
    // A run that stops polling would never end: fail it instead of hanging.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + kRunTimeout;
    bool signalled = false;
    int wstatus = 0;
    // WNOHANG gives 0 while the child still runs, which leaves room to send the signal and check
    // the deadline every 2 ms.
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (conditions.signal && !signalled && now > start + conditions.signalAfter) {
        kill(pid, conditions.signal);
        signalled = true;
      }
      if (now > deadline) {
        kill(pid, SIGKILL);
        // After SIGKILL this wait is short, and it reaps the child so no zombie stays behind.
        waitpid(pid, &wstatus, 0);
        timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // An exit with 3 gives 3, and an end by SIGTERM (15) gives 143. The timeout is asked first, or
    // it would look like any SIGKILL, 137.
    result.status = timedOut ? kTimedOut : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  // Read once the child has been reaped, so all it wrote itself is there. When fork failed both
  // are empty and the status stays -1.
  result.out = ReadAll(outPath);
  result.err = ReadAll(errPath);
  if (timedOut) result.err += "\n[the run did not end within the time limit and was killed]";
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

std::optional<double> ReportNumber(const std::string& report, const std::string& field) {
  // The key includes the colon and one space, as the report writes them. For "polls": 42, the
  // number starts after that space and strtod stops at the comma, giving 42. A value that is no
  // number moves `end` nowhere and gives nullopt.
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
  // 13 is the length of the searched text up to and including the bracket, so [0, 72] leaves "0,
  // 72" and gives {0, 72}. Empty brackets give no codes.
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
