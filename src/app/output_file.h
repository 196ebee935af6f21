#pragma once
// One way to write the program's output files (the screenshot, the
// recording): as a careful editor saves. The data goes to a new file beside
// the target, unnamed where the file system allows it, which takes the
// target's place whole only once all of it is on disk, with the target's
// owner, group, mode, ACL and other extended attributes. Where that cannot
// be (the directory takes no new file, the new file could not be made like
// the old one, or the target has other hard links) the target is written in
// place, as the shell's > does, but only once all the data is ready. A
// failure leaves the target as it was, and nothing the program did not
// create is removed; a killed run leaves nothing behind.
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>

namespace vgademo {

class OutputFile {
 public:
  // A file to write `path` through; nullptr with the reason in `error` when
  // the path names something other than a regular file or a new name (a
  // directory, a device, a FIFO, a socket, or a link to one of them or to
  // nothing), a file of a kernel file system such as /proc, a file the user
  // may not write, or a new name in a directory that takes no new file.
  static std::unique_ptr<OutputFile> Create(const std::string& path, std::string& error);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() { return stream_; }
  // Flushes the data to disk and puts it in the target's place; false with
  // the reason when any write failed, and the target is untouched.
  bool Commit(std::string& error);

 private:
  struct Plan;
  explicit OutputFile(std::unique_ptr<Plan> plan);

  std::unique_ptr<Plan> plan_;
  std::FILE* stream_;
};

// True when the two paths name one file: the same existing file, or the same
// new name in the same directory.
bool SameFile(const std::string& first, const std::string& second);

// True when `path` names the file, pipe or terminal that standard output
// writes to.
bool IsStandardOutput(const std::string& path);

}  // namespace vgademo
